/*
 * Checks who deletes the pointers held in an OwningPtrVector, by having test objects count their
 * destructor runs in an int local to each test. That int is declared first, so it outlives the
 * objects that write to it.
 */
#include "geometry/OwningPtrVector.h"

#include <gtest/gtest.h>

namespace {

struct Counted {
    explicit Counted(int* deletions_) : deletions(deletions_) {}
    virtual ~Counted() { ++*deletions; }
    int* deletions;
};

struct Derived : Counted {
    using Counted::Counted;
    ~Derived() override { ++*deletions; }
};

} // namespace

TEST(OwningPtrVector, OwnerDeletesItsElementsThroughTheVirtualDestructor) {
    int deletions = 0;
    {
        OwningPtrVector<Counted> list;
        list.Add(new Counted(&deletions));
        list.Add(new Derived(&deletions));
        // A null takes up a slot and counts as an element, but adds nothing to the deletions.
        list.Add(nullptr);
        EXPECT_EQ(list.GetCount(), 3u);
    }
    EXPECT_EQ(deletions, 3); // the Derived counts twice: its own and its base's destructor
}

TEST(OwningPtrVector, BorrowerLeavesItsElementsAlone) {
    int deletions = 0;
    // Stack objects that die only after the final check, so zero there means the view deleted
    // neither.
    Counted a(&deletions);
    Counted b(&deletions);
    {
        OwningPtrVector<Counted> view(OwningPtrVector<Counted>::Ownership::Borrows);
        view.Add(&a);
        view.Add(&b);
        view.Erase(0);
        EXPECT_EQ(view[0], &b);
        view.Clear();
        EXPECT_TRUE(view.IsEmpty());
    }
    EXPECT_EQ(deletions, 0);
}

TEST(OwningPtrVector, TakeHandsOverAndDeleteAllEmpties) {
    int deletions = 0;
    OwningPtrVector<Counted> list;
    for (int i = 0; i < 3; ++i) {
        list.Add(new Counted(&deletions));
    }
    Counted* taken = list.Take(1);
    EXPECT_EQ(list.GetCount(), 2u);
    // In an owning list Erase also deletes, leaving one element for DeleteAll; the taken one is
    // now the caller's to delete.
    list.Erase(0);
    EXPECT_EQ(deletions, 1);
    list.DeleteAll();
    EXPECT_EQ(deletions, 2);
    EXPECT_TRUE(list.IsEmpty());
    delete taken;
    EXPECT_EQ(deletions, 3);
}

// The state that the tests of one program share through the process: the App's undo stack, settings,
// prompter, loop and clocks, the class registry's slots, the default property tables, the Scene and the
// View, and the program's random seed. The guard puts all of it back as a new process has it after each
// test, so that tests hold in any order; the main of every test program above the document installs it
// (TestMain.cpp), so that fixtures reset none of it by hand and only take down what they made.
#pragma once

#include <gtest/gtest.h>

#include <vector>

class ClassInfo;

class ProcessStateGuard : public testing::EmptyTestEventListener {
public:
    // Takes the class registry's slots as static initialisation left them, before the first test.
    void OnTestProgramStart(const testing::UnitTest&) override;
    // After the fixture is gone: a Scene or View still alive fails the test (its fixture must take it
    // down, while what the fixture handed it still lives); then everything goes back.
    void OnTestEnd(const testing::TestInfo&) override;

    // Puts the state back without the checks.
    void Reset();

private:
    std::vector<ClassInfo*> startSlots;
};

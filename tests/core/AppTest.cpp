/*
 * Checks that App::Get() returns the same object on each call.
 */
#include "core/App.h"

#include <gtest/gtest.h>

TEST(App, IsOneInstance) { EXPECT_EQ(&App::Get(), &App::Get()); }

#include "core/App.h"

TEST(App, IsOneInstance) { EXPECT_EQ(&App::Get(), &App::Get()); }

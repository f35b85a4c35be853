#include "engine/cook_messages.h"

#include <gtest/gtest.h>

namespace {

TEST(CookMessages, AnyErrorInTheTextIsAnError) {
    struct Case {
        const char* text;
        int level;
    };
    for (const Case c :
         {Case{"", 0}, Case{"Warning: Not enough sources specified.", 1}, Case{"Warning: a\nWarning: b", 1},
          Case{"Warning: an error in lower case", 1}, Case{"Warning: ERROR in capitals", 1},
          Case{"Warning: Error in the name.", 2}, Case{"Errors: nothing", 2}, Case{"Error: Cook failed", 2},
          Case{"Warning: a\nError: Too many points.", 2}}) {
        EXPECT_EQ(cookMessageLevelOf(QString::fromUtf8(c.text)), c.level) << c.text;
    }
}

}  // namespace

// Locale-free number reading: the same value and length as strtod in the C locale.
#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "codegen/c_numbers.h"

namespace codegen {
namespace {

TEST(CNumbers, ReadDoubleMatchesStrtodInTheCLocale) {
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_NE(c, static_cast<locale_t>(nullptr));
    const char* texts[] = {"0.5",
                           "1.25",
                           "-0",
                           "007",
                           "1.",
                           "1e",
                           "1e+",
                           "2e-3x",
                           "-",
                           "+1",
                           " 2",
                           ".5",
                           "-.5",
                           "0x1p3",
                           "-0X10",
                           "1e400",
                           "-1e400",
                           "1e-400",
                           "4.9e-324",
                           "2.2250738585072011e-308",
                           "1.7976931348623157e308",
                           "1.7976931348623159e308",
                           "9007199254740993",
                           "123456789012345678901234567890",
                           "0.30000000000000004",
                           "1-2",
                           "inf",
                           ""};
    for (const char* text : texts) {
        char* end = nullptr;
        const double expected = strtod_l(text, &end, c);
        std::size_t used = 999;
        const double value = readDouble(text, &used);
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
            << text << ": " << value << " " << expected;
        EXPECT_EQ(used, static_cast<std::size_t>(end - text)) << text;
    }
    freelocale(c);
}

}  // namespace
}  // namespace codegen

/*
 * Pins down how the command line becomes StartupOptions: an option that takes a value consumes the
 * argument after it, and an argument that is not recognised becomes the graph file.
 */
#include "mainwindow/startup_options.h"

#include <gtest/gtest.h>

namespace {

StartupOptions parse(QStringList arguments) {
    // The parser expects the program name in front, as in QCoreApplication::arguments().
    arguments.prepend("ZorvanBuilder");
    return parseStartupOptions(arguments);
}

TEST(StartupOptions, NoArgumentsLeaveEverythingUnset) {
    const StartupOptions options = parse({});
    EXPECT_TRUE(options.graphFile.isEmpty());
    EXPECT_TRUE(options.selectPath.isEmpty());
    EXPECT_TRUE(options.screenshotFile.isEmpty());
    EXPECT_TRUE(options.camera.isEmpty());
    EXPECT_FALSE(options.play);
    EXPECT_FALSE(options.frameNetwork);
    EXPECT_EQ(options.width, -1);
    EXPECT_EQ(options.height, -1);
}

TEST(StartupOptions, OptionsAndFileInAnyOrder) {
    const StartupOptions options = parse({"--play", "a.zvg", "--select", "/obj/geo1/box1", "--frame-network",
                                          "--screenshot", "out.png", "b.zvg"});
    // Two files are given, and the later one replaces a.zvg.
    EXPECT_EQ(options.graphFile, "b.zvg");
    EXPECT_EQ(options.selectPath, "/obj/geo1/box1");
    EXPECT_EQ(options.screenshotFile, "out.png");
    EXPECT_TRUE(options.play);
    EXPECT_TRUE(options.frameNetwork);
}

TEST(StartupOptions, ValueOptionAsLastArgumentIsTheGraphFile) {
    for (const char* option : {"--select", "--screenshot", "--camera", "--size"}) {
        const StartupOptions options = parse({"g.zvg", option});
        // With nothing after it to consume, the option's own text is taken as a file name and
        // replaces g.zvg.
        EXPECT_EQ(options.graphFile, option);
    }
}

TEST(StartupOptions, NamesAreExactAndCaseSensitive) {
    const StartupOptions options = parse({"--Play"});
    EXPECT_FALSE(options.play);
    EXPECT_EQ(options.graphFile, "--Play");
}

TEST(StartupOptions, SizeNeedsExactlyTwoParts) {
    struct Case {
        const char* value;
        int width;
        int height;
    };
    // One or three parts leave both sizes at -1. With two parts, each is converted by itself, and
    // text or a number too large for an int gives 0.
    const Case cases[] = {
        {"800,600", 800, 600}, {"800", -1, -1},         {"1,2,3", -1, -1}, {"-1,600", -1, 600},
        {"abc,600", 0, 600},   {"99999999999,5", 0, 5}, {",", 0, 0}};
    for (const Case& c : cases) {
        const StartupOptions options = parse({"--size", c.value});
        EXPECT_EQ(options.width, c.width) << c.value;
        EXPECT_EQ(options.height, c.height) << c.value;
        // A malformed size is still consumed as the option's value and does not turn into the
        // graph file.
        EXPECT_TRUE(options.graphFile.isEmpty());
    }
}

TEST(StartupOptions, CameraValuesAppendAcrossRepeats) {
    const StartupOptions options = parse({"--camera", "1,2,x", "--camera", "4,,6"});
    // An unreadable or empty part becomes 0 and keeps its place: "4,,6" adds 4, 0, 6.
    EXPECT_EQ(options.camera, (QList<float>{1, 2, 0, 4, 0, 6}));
}

}  // namespace

/*
 * Checks the extension list of glExtension without a GL context: names are fed in as one
 * blank-separated string, then read back sorted and looked up without regard to case.
 */
#include "viewport/gl_extension.h"

#include <gtest/gtest.h>

using namespace zorvan3DView;

TEST(GlExtension, WithoutAContextTheListStaysEmpty) {
    glExtension extensions;
    EXPECT_TRUE(extensions.getExtensions().empty());
    EXPECT_FALSE(extensions.isSupported("GL_ARB_vertex_buffer_object"));
    EXPECT_FALSE(extensions.isSupported(""));
}

TEST(GlExtension, NamesAreSortedAndLookedUpWithoutCase) {
    glExtension extensions;
    // The double blank must not produce an empty name, which would show up in the list and make
    // the lookup of "" succeed.
    extensions.addExtensions("GL_EXT_texture GL_ARB_vertex_buffer_object  GL_ARB_shader_objects");
    const std::vector<std::string> expected = {"GL_ARB_shader_objects", "GL_ARB_vertex_buffer_object",
                                               "GL_EXT_texture"};
    EXPECT_EQ(extensions.getExtensions(), expected);

    struct Case {
        const char* name;
        bool supported;
    };
    // A lookup needs the whole name: one letter short or one trailing blank is enough to fail.
    for (const Case& c : {Case{"gl_arb_vertex_buffer_object", true}, Case{"GL_ARB_SHADER_OBJECTS", true},
                          Case{"GL_EXT_texture", true}, Case{"GL_EXT_textur", false},
                          Case{"GL_ARB_vertex_buffer_object ", false}, Case{"", false}}) {
        EXPECT_EQ(extensions.isSupported(c.name), c.supported) << c.name;
    }
}

TEST(GlExtension, ToLowerLowersOnlyLetters) {
    EXPECT_EQ(glExtension::toLower("GL_ARB_Shader_2"), "gl_arb_shader_2");
}

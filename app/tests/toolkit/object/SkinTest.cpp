// The skin file: solid colours, colour values, references, "use" chains,
// gradients and tiled images.
#include "ObjectTestSupport.h"

#include "TestEnv.h"
#include "imagetools/CImage.h"
#include "imagetools/Gradients.h"
#include "skin/CSkin.h"

#include <gtest/gtest.h>

namespace
{
class SkinFixture : public ::testing::Test
{
protected:
    void Load(const std::string& text)
    {
        const std::string path = home.path() + "/Skins/Dark/PalSkin.ini";
        juce::File(path).getParentDirectory().createDirectory();
        pvtest::writeFile(path, text);
        // Written in another case and with backslashes: found all the same.
        const std::string asked = home.path() + "\\skins\\dark\\palskin.ini";
        ASSERT_TRUE(skin.LoadSkin(asked.c_str(), nullptr));
    }

    pvtest::IsolatedHome home;
    CSkin skin;
};

juce::Colour Solid(const CSkin& skin, const char* name, bool* ok = nullptr)
{
    TSkinElement element;
    const bool found = skin.GetElement(name, element, 1);
    if (ok)
        *ok = found && element.kind == TSkinElement::kSolidColour;
    return juce::Colour(GetRValue(element.solidColour), GetGValue(element.solidColour), GetBValue(element.solidColour));
}
}

TEST_F(SkinFixture, SolidColourForms)
{
    Load("[rgb]\nsolid color = 10,20,30\n"
         "[grey]\nsolid color = 128\n"
         "[pair]\nsolid color = 1,2\nsolid color.r = 7\nsolid color.g = 8\nsolid color.b = 9\n"
         "[pair-only]\nsolid color = 1,2\n"
         "[fourth]\nsolid color = 1,2,3,99\n"
         "[too-big]\nsolid color = 300,0,0\n");
    bool ok = false;
    EXPECT_EQ(Solid(skin, "rgb", &ok), juce::Colour(10, 20, 30));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Solid(skin, "GREY", &ok), juce::Colour(128, 128, 128));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Solid(skin, "pair", &ok), juce::Colour(7, 8, 9));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Solid(skin, "fourth", &ok), juce::Colour(1, 2, 3));
    TSkinElement element;
    EXPECT_FALSE(skin.GetElement("pair-only", element, 1));
    EXPECT_EQ(element.kind, TSkinElement::kGradient); // the default element
    EXPECT_EQ(element.NumLayers(), 1);
    EXPECT_FALSE(skin.GetElement("too-big", element, 1));
    EXPECT_FALSE(skin.GetElement("", element, 1));
}

TEST_F(SkinFixture, ColourValuesAreDigitRuns)
{
    Load("[c]\nfour = 10 20 30 40\nthree = 10,20,30\ncomma = 10,20,30,\nbig = 300,0,0\ngrey = 77\n"
         "two = 5,6\nopaque = 1,2,3,999\nempty =\nmixed = rgb(1/ 2/ 3)\n");
    const juce::Colour def(0x12345678);
    EXPECT_EQ(skin.GetColour("c", "four", def), juce::Colour((juce::uint8)10, (juce::uint8)20, (juce::uint8)30, (juce::uint8)40));
    EXPECT_EQ(skin.GetColour("c", "three", def), juce::Colour(10, 20, 30));
    EXPECT_EQ(skin.GetColour("c", "comma", def), def);
    EXPECT_EQ(skin.GetColour("c", "big", def), def);
    EXPECT_EQ(skin.GetColour("c", "grey", def), juce::Colour(77, 77, 77));
    EXPECT_EQ(skin.GetColour("c", "two", def), def);
    EXPECT_EQ(skin.GetColour("c", "opaque", def).getAlpha(), 255);
    EXPECT_EQ(skin.GetColour("c", "empty", def), def);
    EXPECT_EQ(skin.GetColour("c", "missing", def), def);
    EXPECT_EQ(skin.GetColour("c", "mixed", def), def); // ")" after the third number
    EXPECT_EQ(skin.GetColour("", "four", def), def);
    EXPECT_EQ(skin.GetCOLORREF("c", "three", 0), RGB(10, 20, 30));
    EXPECT_EQ(skin.GetCOLORREF("c", "missing", RGB(1, 2, 3)), RGB(1, 2, 3));
}

TEST_F(SkinFixture, ReferencesResolveAtLoad)
{
    Load("[palette]\naccent = 1,2,3\nchain = $palette.accent\nself = $palette.loop\nloop = $palette.self\n"
         "[uses]\ncolour = $palette.accent\nvia = $ palette . chain\nlacking = $palette.nothing\n"
         "nosection = $nowhere.key\nnodot = $palette\nemptykey = $palette.\nlooping = $palette.loop\n");
    char buffer[128];
    auto get = [&](const char* key) {
        skin.GetString("uses", key, "<none>", buffer, sizeof(buffer));
        return std::string(buffer);
    };
    EXPECT_EQ(get("colour"), "1,2,3");
    EXPECT_EQ(get("via"), "1,2,3");
    EXPECT_EQ(get("lacking"), "<none>"); // resolves to an empty value
    EXPECT_EQ(get("nosection"), "$nowhere.key");
    EXPECT_EQ(get("nodot"), "$palette");
    EXPECT_EQ(get("emptykey"), "$palette.");
    EXPECT_EQ(get("looping").substr(0, 1), "$"); // deeper than ten levels: left as a reference
    EXPECT_EQ(skin.GetColour("uses", "colour", juce::Colour()), juce::Colour(1, 2, 3));
}

TEST_F(SkinFixture, UseChainsAndLoops)
{
    Load("[a]\nuse = b\n[b]\nuse = c\n[c]\nsolid color = 5,6,7\n[loop1]\nuse = loop2\n[loop2]\nuse = loop1\n"
         "[self]\nuse = self\n");
    EXPECT_EQ(Solid(skin, "a"), juce::Colour(5, 6, 7));
    TSkinElement element;
    EXPECT_TRUE(skin.GetElement("loop1", element, 1));
    EXPECT_EQ(element.kind, TSkinElement::kGradient);
    ASSERT_EQ(element.NumLayers(), 1);
    EXPECT_EQ(element.layers[0]->gradient.startColour, RGB(102, 157, 240));
    ASSERT_EQ(element.layers[0]->gradient.stops.GetCount(), 4u);
    EXPECT_EQ(element.layers[0]->gradient.stops[0].position, 390);
    EXPECT_EQ(element.layers[0]->gradient.stops[3].colour, RGB(173, 204, 248));
    EXPECT_TRUE(skin.GetElement("self", element, 1));
    EXPECT_EQ(element.kind, TSkinElement::kGradient);
}

TEST_F(SkinFixture, GradientLayersEndAtTheFirstBadLayer)
{
    Load("[grad]\nNum Layers = 3\n"
         "Opacity.1 = 0\nStyle.1 = 2\nStart.R.1 = 10\nStart.G.1 = 20\nstart.b.1 = 30\nEnd.R.1 = 40\nEnd.G.1 = 50\n"
         "End.B.1 = 60\nNum Extra Colors.1 = 3\nExtra.R.1.1 = 1\nExtra.G.1.1 = 2\nExtra.B.1.1 = 3\n"
         "Extra Location.1.1 = 250\nExtra.R.2.1 = 400\nExtra.G.2.1 = 2\nExtra.B.2.1 = 3\nExtra Location.2.1 = 500\n"
         "Style.2 = 4\nBlend As Gradient.2 = 1\nStart.R.2 = 1\nStart.G.2 = 1\nStart.B.2 = 1\nEnd.R.2 = 1\n"
         "End.G.2 = 1\nEnd.B.2 = 1\nNum Extra Colors.2 = 0\n"
         "[nolayers]\nNum Layers = x\n");
    TSkinElement element;
    ASSERT_TRUE(skin.GetElement("grad", element, 1));
    EXPECT_EQ(element.kind, TSkinElement::kGradient);
    ASSERT_EQ(element.NumLayers(), 1); // layer 2 lacks "Blend Gradient Style.2"
    const TGradientLayer& layer = *element.layers[0];
    EXPECT_EQ(layer.opacity, 0);
    EXPECT_EQ(layer.blendStyle, 20);
    EXPECT_EQ(layer.gradient.options.type, kGradientTopToBottom);
    EXPECT_EQ(layer.gradient.startColour, RGB(10, 20, 30));
    EXPECT_EQ(layer.gradient.endColour, RGB(40, 50, 60));
    ASSERT_EQ(layer.gradient.stops.GetCount(), 1u); // the second point's red is above 255
    EXPECT_EQ(layer.gradient.stops[0].position, 250);
    EXPECT_FALSE(skin.GetElement("nolayers", element, 1));

    juce::Image image(juce::Image::RGB, 4, 50, true);
    ASSERT_TRUE(RenderGradientToImage(image, element.layers, 1));
    EXPECT_NE(image.getPixelAt(1, 0), image.getPixelAt(1, 49)); // top to bottom
}

TEST_F(SkinFixture, TiledAndImageElements)
{
    juce::File folder(home.path() + "/Skins/Dark/Images");
    folder.createDirectory();
    const juce::File tile = folder.getChildFile("Tile.png");
    ASSERT_EQ(pvtest::run("/usr/bin/convert -size 30x20 xc:'#102030' -fill '#ff0000' -draw 'point 0,0' PNG32:'" +
                          tile.getFullPathName().toStdString() + "'"),
              0);
    Load("[tiles]\ntiled fn = images\\tile.png\n[picture]\nimage fn = Images/Tile.png\n[missing]\nimage fn = none.png\n"
         "[res]\nimage res ID = 15108\n[settings]\nnumber = 42\nnotnumber = 4x\nratio = 2.5\nfile = images\\tile.png\n");
    TSkinElement element;
    ASSERT_TRUE(skin.GetElement("tiles", element, 1));
    EXPECT_EQ(element.kind, TSkinElement::kTiledFile);
    EXPECT_TRUE(juce::File(element.path).existsAsFile()) << element.path;

    juce::Image image;
    const SIZE size{70, 50};
    ASSERT_TRUE(element.RenderToImage(image, &size, nullptr));
    EXPECT_EQ(image.getWidth(), 70);
    EXPECT_EQ(image.getHeight(), 50);
    // Tiles start at 0, 30, 60 across and 0, 20, 40 down; the last are cut.
    for (int x : {0, 30, 60})
        for (int y : {0, 20, 40})
            EXPECT_EQ(image.getPixelAt(x, y).getRed(), 255) << x << "," << y;
    EXPECT_EQ(image.getPixelAt(1, 1).getRed(), 0x10);

    CImage raster;
    ASSERT_TRUE(element.RenderToCImage(raster, &size, nullptr));
    EXPECT_EQ(raster.Width(), 70);
    EXPECT_EQ(raster.Height(), 50);
    EXPECT_EQ(GetRValue(raster.GetRGB(60, 40)), 255);

    ASSERT_TRUE(skin.GetElement("picture", element, 1));
    EXPECT_EQ(element.kind, TSkinElement::kImageFile);
    ASSERT_TRUE(skin.GetElement("missing", element, 1));
    EXPECT_STREQ(element.path, "none.png");
    ASSERT_TRUE(skin.GetElement("res", element, 1));
    EXPECT_EQ(element.kind, TSkinElement::kImageResource);
    EXPECT_EQ(element.resourceId, 15108);

    EXPECT_EQ(skin.GetInt("settings", "number", 7), 42);
    EXPECT_EQ(skin.GetInt("settings", "notnumber", 7), 7);
    EXPECT_DOUBLE_EQ(skin.GetDouble("settings", "ratio", 0.0), 2.5);
    char path[260];
    ASSERT_TRUE(skin.GetFilePath("settings", "file", path, sizeof(path)));
    EXPECT_TRUE(juce::File(path).existsAsFile()) << path;
    EXPECT_FALSE(skin.GetFilePath("settings", "absent", path, sizeof(path)));
    EXPECT_STREQ(path, "");
}

TEST(Skin, MissingFileLeavesDefaults)
{
    CSkin skin;
    EXPECT_FALSE(skin.LoadSkin("/nonexistent/palskin.ini", nullptr));
    TSkinElement element;
    EXPECT_FALSE(skin.GetElement("anything", element, 1));
    EXPECT_EQ(element.kind, TSkinElement::kGradient);
    EXPECT_EQ(skin.GetInt("a", "b", 5), 5);
}

TEST(Skin, ShippedDefaultSkinLoads)
{
    CSkin skin;
    const auto path = objtest::DataFolder().getChildFile("palrez/skins/dark/palskin.ini");
    ASSERT_TRUE(skin.LoadSkin(path.getFullPathName().toRawUTF8(), nullptr));
    EXPECT_EQ(Solid(skin, "mdgeneric-textColor"), juce::Colour(220, 222, 228));
    TSkinElement element;
    ASSERT_TRUE(skin.GetElement("mdgeneric-titleBar", element, 1));
    EXPECT_EQ(element.NumLayers(), 2);
    EXPECT_FALSE(element.layers[1]->blendAsGradient);
    ASSERT_TRUE(skin.GetElement("mdgeneric-bg", element, 1));
    EXPECT_EQ(element.kind, TSkinElement::kTiledFile);
    EXPECT_TRUE(juce::File(element.path).existsAsFile());
    EXPECT_TRUE(skin.ElementNamesFile("flat-scroll-arrow-button-0"));
    EXPECT_EQ(skin.GetColour("flat-scroll", "thumb normal", juce::Colour()), juce::Colour(70, 74, 82));
}

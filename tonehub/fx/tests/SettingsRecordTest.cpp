// The settings records of all seven effects, read back by Python's struct
// module: sizes, the zero name and GUID, and every value at its offset.
#include "FxTestSupport.h"

#include "bandeqfx/CGraphicEQ.h"
#include "drivefx/CDistortion.h"
#include "echofx/CDelay.h"
#include "ensemblefx/CChorus.h"
#include "roomfx/CReverb.h"
#include "squeezefx/CCompressor.h"
#include "sweepfx/CFlanger.h"

#include <fstream>
#include <sstream>

namespace
{
class SettingsRecordTest : public fxtest::EffectTest
{
};

// The lines python prints for the record.
std::vector<std::string> ReadWithPython(const std::string& kind, const std::string& path)
{
    const std::string out =
        pvtest::capture("python3 " + std::string(FX_TEST_SCRIPTS) + "/read_settings.py " + kind + " " + path);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Case
{
    const char* kind;
    std::unique_ptr<fxframe::CBuiltInEffect> effect;
    std::vector<std::pair<int, float>> parameters; // set before reading
    std::vector<double> expected;                  // the record's doubles
};

TEST_F(SettingsRecordTest, LayoutsReadBackWithPythonStruct)
{
    if (!pvtest::haveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    std::vector<Case> cases;
    {
        std::vector<double> eq(21, 0.0);
        eq[0] = eq[1] = -7;    // low shelf
        eq[2] = eq[3] = 9;     // high shelf
        eq[10] = eq[11] = 4;   // 500 Hz
        eq[20] = -3;           // output
        cases.push_back({"eq", std::make_unique<bandeqfx::CGraphicEQ>(), {{0, -7}, {9, 9}, {4, 4}, {10, -3}}, eq});
    }
    cases.push_back({"compressor", std::make_unique<squeezefx::CCompressor>(), {{0, -20}, {1, 4}, {5, 0}, {4, 6}},
                     {-20, 4, 80, 283, -1, 6}});
    cases.push_back({"reverb", std::make_unique<roomfx::CReverb>(), {{0, 0.75f}, {2, 0.5f}},
                     {0, static_cast<float>((0.28 * 0.75 + 0.7 - 0.7) / 0.28), 0.5, 0.5, static_cast<float>(0.12f), 1}});
    cases.push_back({"flanger", std::make_unique<sweepfx::CFlanger>(), {{0, 12}, {2, 1.5f}},
                     {12, 0.5, 1.5, 0.25, 1}});
    cases.push_back({"chorus", std::make_unique<ensemblefx::CChorus>(), {{1, 1.25f}, {2, 7}},
                     {30, 1.25, 7, 0.25, 1}});
    cases.push_back({"delay", std::make_unique<echofx::CDelay>(), {{0, 750}, {2, -0.5f}},
                     {750, static_cast<float>(0.3f), static_cast<float>(0.4f), 1, -0.5}});
    cases.push_back({"distortion", std::make_unique<drivefx::CDistortion>(), {{1, 40}}, {100, 40, 100}});

    for (Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        for (auto [index, value] : c.parameters)
            c.effect->SetAutoParameter(index, value);
        int size = 0;
        const char* record = static_cast<const char*>(c.effect->RetrieveCurrentSettings(size));
        ASSERT_NE(record, nullptr);
        const std::string path = presets.file(std::string(c.kind) + ".bin");
        {
            std::ofstream out(path, std::ios::binary);
            out.write(record, size);
        }
        const std::vector<std::string> lines = ReadWithPython(c.kind, path);
        ASSERT_EQ(lines.size(), c.expected.size() + 2) << (lines.empty() ? "" : lines[0]);
        EXPECT_EQ(lines[0], "name=");
        EXPECT_EQ(lines[1], "guid=00000000-0000-0000-0000-000000000000");
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(std::stod(lines[i + 2]), c.expected[i], 1e-6) << "value " << i;
        // And the record restores what it holds.
        std::vector<char> copy(record, record + size);
        EXPECT_TRUE(c.effect->RestoreSettings(copy.data(), size));
        EXPECT_FALSE(c.effect->RestoreSettings(copy.data(), size - 1));
        EXPECT_FALSE(c.effect->RestoreSettings(nullptr, size));
        int again = 0;
        const char* second = static_cast<const char*>(c.effect->RetrieveCurrentSettings(again));
        EXPECT_EQ(std::vector<char>(second, second + again), copy);
    }
}
} // namespace

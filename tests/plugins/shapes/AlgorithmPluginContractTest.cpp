// The plug-in contract of every algorithm library the system ships, one row
// each: what its exports return (version 0, a record with handle 0 and the
// descriptor's id, title, flags and parameters with their defaults), that the
// record's callbacks make and destroy an algorithm, and that the library's
// own functions stay hidden.
#include "TestScene.h"
#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmPlugin.h"
#include "platform/DynamicLibrary.h"

#include <QMetaType>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct ParameterRow {
    const char* name;
    const char* description;
    const char* typeName; // QMetaType name of the default's type
    QVariant asPlain;     // the default read as int, float or bool (what an enum holder converts to)
};

struct ContractRow {
    const char* name;
    const char* path;
    const char* id;
    const char* title;
    bool flagA;
    bool flagB;
    std::vector<ParameterRow> parameters;
    const char* hiddenSymbol; // a function of the library's own that must not be exported
};

void PrintTo(const ContractRow& row, std::ostream* out)
{
    *out << row.name;
}

class AlgorithmPluginContract : public ::testing::TestWithParam<ContractRow> {};

TEST_P(AlgorithmPluginContract, ExportsTheRecordTheSystemExpects)
{
    const ContractRow& row = GetParam();
    const platform::LibraryHandle library = platform::loadLibrary(row.path);
    ASSERT_NE(library, 0u) << platform::lastLibraryError();
    const auto version = platform::findFunction<PluginVersionFunction>(library, "version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 0);
    const auto getPlugin = platform::findFunction<GetAlgorithmPluginFunction>(library, "tarvo_algorithm_get_plugin");
    ASSERT_NE(getPlugin, nullptr);
    EXPECT_EQ(platform::findSymbol(library, row.hiddenSymbol), nullptr) << row.hiddenSymbol;

    const AlgorithmPlugin plugin = getPlugin();
    EXPECT_EQ(plugin.handle, 0u);
    EXPECT_EQ(plugin.descriptor.id, row.id);
    EXPECT_EQ(plugin.descriptor.title, row.title);
    EXPECT_EQ(plugin.descriptor.flagA, row.flagA);
    EXPECT_EQ(plugin.descriptor.flagB, row.flagB);
    ASSERT_EQ(plugin.descriptor.parameters.size(), int(row.parameters.size()));
    for (std::size_t k = 0; k < row.parameters.size(); ++k) {
        const ParameterRow& expected = row.parameters[k];
        const AlgorithmParameter& parameter = plugin.descriptor.parameters[int(k)];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(parameter.name, expected.name);
        EXPECT_EQ(parameter.description, expected.description);
        EXPECT_STREQ(QMetaType::typeName(parameter.value.userType()), expected.typeName);
        QVariant plain = parameter.value;
        ASSERT_TRUE(plain.convert(expected.asPlain.userType()));
        EXPECT_EQ(plain, expected.asPlain);
    }

    testsupport::TestScene fixture;
    ASSERT_NE(plugin.create, nullptr);
    ASSERT_NE(plugin.destroy, nullptr);
    const std::shared_ptr<Algorithm> algorithm(plugin.create(&fixture.scene, plugin.descriptor.parameters),
                                               plugin.destroy);
    ASSERT_NE(algorithm, nullptr);
    EXPECT_TRUE(algorithm->children.isEmpty()) << "nothing is recorded before a run";
    plugin.destroy(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Plugins, AlgorithmPluginContract,
    ::testing::Values(
        ContractRow{"SheetPacker",
                    SHEET_PACKER_PLUGIN_PATH,
                    "PackSheets",
                    "Pack Objects",
                    false,
                    true,
                    {{"MinDist", "Minimum Distance between objects. (mm)", "float", QVariant(0.0f)},
                     {"RandomRotation", "Rotate Objects randomly.", "bool", QVariant(false)},
                     {"InitialSortOrder", "Sort objects by.", "NestingInitialSort*", QVariant(0)},
                     {"BedWidth", "Pack bounds width. (mm)", "int", QVariant(-1)},
                     {"BedHeight", "Pack bounds height. (mm)", "int", QVariant(-1)},
                     {"BinId", "Id of the item to nest things in. (-1 for whole bed)", "int", QVariant(-1)}},
                    "_ZN11SheetPacker3runEv"},
        ContractRow{"RegionCombiner",
                    REGION_COMBINER_PLUGIN_PATH,
                    "CombineRegions",
                    "Perform a CSG Operation",
                    false,
                    false,
                    {{"OpType", "Operation", "CSGOperation*", QVariant(0)}},
                    "_ZN14RegionCombiner3runEv"},
        ContractRow{"TraceRouter",
                    TRACE_ROUTER_PLUGIN_PATH,
                    "TraceRouter",
                    "Preview Tool Path",
                    false,
                    true,
                    {},
                    "_Z19buildVectorCommands5QListIP10LayoutItemEfSt8functionIF13PrintSettings10PrintShapeiS4_bEE5QSize"},
        ContractRow{"OutlineThinner",
                    OUTLINE_THINNER_PLUGIN_PATH,
                    "ThinOutlines",
                    "Simplify Selected Objects",
                    false,
                    false,
                    {{"Level", "Complexity Level", "int", QVariant(1)}},
                    "_ZN14OutlineThinner3runEv"}),
    [](const ::testing::TestParamInfo<ContractRow>& info) { return std::string(info.param.name); });

} // namespace

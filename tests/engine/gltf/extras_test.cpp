/*
 * Checks that read_extras returns extras as the exact characters of the source, and that
 * glb_json_chunk finds the JSON inside a binary file. The parameterized test puts one value after
 * another into node 0 and expects it back unchanged. The other tests cover positions in the
 * remaining lists, rejected text and damaged or foreign bytes.
 */
#include <gtest/gtest.h>

#include "engine/gltf/gltf.hpp"
#include "sample_scene.hpp"

namespace {

namespace gltf = quill::gltf;

struct ExtrasCase {
    const char* name;
    std::string extras;  // written into node 0 as it stands
};

class ExtrasTextTest : public ::testing::TestWithParam<ExtrasCase> {};

TEST_P(ExtrasTextTest, TheNodeExtrasAreTheFilesOwnText) {
    // The spaces and the line break around the value belong to the file and not to the extras, so
    // they must not show up in the result.
    const std::string json = "{\"nodes\": [{\"name\": \"a\",\n  \"extras\":  " + GetParam().extras + "  }, {\"name\": \"b\"}]}";
    auto index = gltf::read_extras(json);
    ASSERT_TRUE(index) << index.error();
    ASSERT_EQ(index->nodes.size(), 2u);
    EXPECT_EQ(index->nodes[0], GetParam().extras);
    EXPECT_EQ(index->nodes[1], std::nullopt);
}

// The "Null" case must come back as the text null, which differs from the nullopt of a node
// without extras.
INSTANTIATE_TEST_SUITE_P(
    Texts, ExtrasTextTest,
    ::testing::Values(ExtrasCase{"DuplicateKey", R"({"prop": "crate", "prop": "wooden crate"})"},
                      ExtrasCase{"BracesInStrings", R"({"a": "}{]\"[", "b": [1, {"c": "}"}]})"},
                      ExtrasCase{"SeveralLines", "{\n    \"x\": 1.50,\n    \"y\": 1e3\n}"},
                      ExtrasCase{"Number", "-0.125e+2"},
                      ExtrasCase{"String", R"("a \"quoted\" text")"},
                      ExtrasCase{"Null", "null"},
                      ExtrasCase{"Array", "[true,false , null]"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Extras, MaterialsMeshesAndScenesKeepTheirIndex) {
    // An entry without extras still takes its slot, even the scene that is the number 5, so
    // positions match the file's own indices.
    const auto index = gltf::read_extras(R"({"materials": [{}, {"extras": {"blend": "add"}}],
        "meshes": [{"extras": 1}], "scenes": [{"extras": "s"}, 5]})");
    ASSERT_TRUE(index);
    ASSERT_EQ(index->materials.size(), 2u);
    EXPECT_EQ(index->materials[0], std::nullopt);
    EXPECT_EQ(index->materials[1], R"({"blend": "add"})");
    EXPECT_EQ(index->meshes[0], "1");
    EXPECT_EQ(index->scenes[0], "\"s\"");
    EXPECT_EQ(index->scenes[1], std::nullopt);
}

TEST(Extras, TextThatIsNotStrictJsonFails) {
    EXPECT_FALSE(gltf::read_extras("{\"nodes\": [}"));
    // Valid JSON, but a glTF document must be an object at the top.
    EXPECT_FALSE(gltf::read_extras("[1, 2]"));
}

TEST(Extras, TheGlbJsonChunkIsFoundAndShortOrForeignBytesGiveNone) {
    const std::string glb = sample::glb(R"({"nodes": []})", "BIN");
    // The span only views the string, which has to live until the call is done.
    const auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
    // GLB chunks are padded to a multiple of four bytes: the 13 characters of JSON get three
    // spaces to make 16, and these are part of the chunk.
    EXPECT_EQ(gltf::glb_json_chunk(bytes(glb)), R"({"nodes": []}   )");
    // The 12-byte file header and 8-byte chunk header leave only 4 of the 16 JSON bytes.
    EXPECT_EQ(gltf::glb_json_chunk(bytes(glb.substr(0, 24))), "");  // the chunk runs past the end
    EXPECT_EQ(gltf::glb_json_chunk(bytes(std::string(R"({"asset": {}})"))), "");
}

}  // namespace

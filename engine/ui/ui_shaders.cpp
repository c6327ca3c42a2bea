#include "engine/ui/ui_shaders.hpp"

namespace quill::ui::shaders {

// Defined in the file the build writes from shaders/*.glsl.
namespace files {
extern const std::string_view fragment_inputs, ui_vert, ui_frag, material_head, material_main;
}  // namespace files

namespace {

// The UI's own and the materials' fragment stages read what the vertex stage hands on.
std::string fragment_stage() {
    std::string source = "#version 450 core\n";
    source += files::fragment_inputs;
    return source;
}

}  // namespace

std::string ui_vertex() { return "#version 450 core\n" + std::string(files::ui_vert); }

std::string material_vertex() { return "#version 450 core\n#define MATERIAL\n" + std::string(files::ui_vert); }

std::string ui_fragment() { return fragment_stage() + std::string(files::ui_frag); }

std::string material_fragment(std::string_view code) {
    std::string source = fragment_stage();
    source += files::material_head;
    source += code;
    source += '\n';
    source += files::material_main;
    return source;
}

}  // namespace quill::ui::shaders

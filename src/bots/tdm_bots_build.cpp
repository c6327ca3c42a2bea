// The Team Fight bots' part of a map start.
#include "bots/tdm_bots.hpp"

namespace tdm_bots {

void build_tdm_bots(quill::ecs::World& world) {
    world.remove_resource<TdmScores>();
    world.insert_resource(TdmScores{});
}

}  // namespace tdm_bots

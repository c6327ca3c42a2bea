#pragma once
// The public face of the entity-component-system core. Transforms and visibility live in
// transform.hpp, which brings in glm.
#include "engine/ecs/access.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system.hpp"
#include "engine/ecs/world.hpp"

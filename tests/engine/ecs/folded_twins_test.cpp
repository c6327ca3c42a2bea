// Built with identical code folding (see CMakeLists.txt), as release builds of some toolchains
// are: the twins below end up at one address, yet stay two systems.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ecs/ecs.hpp"

namespace ecs_folding_test {

using namespace quill::ecs;

struct Tally {
    int runs = 0;
};

// Empty bodies: the one code every compiler emits alike.
void left_twin(Res<Tally>) {}
void right_twin(Res<Tally>) {}

template <class F>
std::uintptr_t address_of(F* function) {
    return reinterpret_cast<std::uintptr_t>(function);
}

TEST(FoldedTwins, ShareOneAddressYetKeepTheirNamesAndIdentities) {
    const volatile std::uintptr_t left = address_of(&left_twin);
    const volatile std::uintptr_t right = address_of(&right_twin);
    ASSERT_EQ(left, right) << "the linker did not fold the twins";

    EXPECT_NE(system_key(sys<left_twin>), system_key(sys<right_twin>));
    Schedule schedule("twins");
    schedule.add(configure(sys<left_twin>).after(sys<right_twin>));
    schedule.add(sys<right_twin>);
    EXPECT_EQ(schedule.instances_of(sys<left_twin>), 1u);
    EXPECT_EQ(schedule.ordered_names(), (std::vector<std::string>{"ecs_folding_test::right_twin", "ecs_folding_test::left_twin"}));
}

}  // namespace ecs_folding_test

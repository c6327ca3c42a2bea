/*
 * Checks how a system gets its name and its identity. Names are compared as text: the qualified
 * function name, with no return type and no parameter list. Identity is checked through system_key
 * and through a Schedule, which has to tell two functions with the same body apart. The small
 * functions at the top serve as material; the tests here name them, key them or order them, and
 * never run them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ecs/ecs.hpp"

namespace ecs_naming_test {

using namespace quill::ecs;

struct Trace {
    std::vector<std::string> steps;
};

// Twins: the same body, so a linker that folds identical code may give them one address.
void left_twin(ResMut<Trace> t) { t->steps.push_back("twin"); }
void right_twin(ResMut<Trace> t) { t->steps.push_back("twin"); }

bool gate_open() { return true; }

template <class T>
void count_of(ResMut<Trace> t) {
    // The body uses T, so different template arguments give different code.
    t->steps.push_back(std::to_string(sizeof(T)));
}

struct NameCase {
    std::string_view name;
    std::string_view expected;
};

class SystemNames : public testing::TestWithParam<NameCase> {};

TEST_P(SystemNames, AreTheQualifiedNameWithoutReturnTypeOrParameters) { EXPECT_EQ(GetParam().name, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Functions, SystemNames,
                         testing::Values(NameCase{system_name(sys<left_twin>), "ecs_naming_test::left_twin"},
                                         NameCase{system_name(sys<right_twin>), "ecs_naming_test::right_twin"},
                                         NameCase{system_name(sys<gate_open>), "ecs_naming_test::gate_open"},
                                         NameCase{system_name(sys<&gate_open>), "ecs_naming_test::gate_open"}));

// The template arguments' spelling is the compiler's (GCC shortens names of the same namespace).
TEST(SystemNamesOf, AFunctionTemplateIsNamedWithoutReturnTypeOrParameters) {
    const std::string_view name = system_name(sys<count_of<Trace>>);
    EXPECT_TRUE(name.starts_with("ecs_naming_test::count_of")) << name;
    // A parenthesis would mean that the parameter list had leaked into the name.
    EXPECT_EQ(name.find('('), std::string_view::npos) << name;
}

TEST(SystemNamesOf, ASystemObjectCarriesTheName) {
    EXPECT_EQ(make_system(sys<left_twin>)->name(), "ecs_naming_test::left_twin");
}

TEST(SystemNamesOf, AreKnownAtCompileTime) {
    static_assert(system_name(sys<gate_open>) == "ecs_naming_test::gate_open");
    constexpr auto lambda = [](Res<Trace>) {};
    // A lambda has no name of its own and its spelling varies by compiler, so the test looks for
    // just this word.
    static_assert(system_name(lambda).find("lambda") != std::string_view::npos);
    SUCCEED();
}

TEST(SystemIdentity, TwinsWithTheSameBodyStayApart) {
    EXPECT_NE(system_key(sys<left_twin>), system_key(sys<right_twin>));
    EXPECT_NE(make_system(sys<left_twin>)->key(), make_system(sys<right_twin>)->key());
    Schedule schedule("twins");
    schedule.add(sys<left_twin>);
    schedule.add(sys<left_twin>);
    schedule.add(configure(sys<right_twin>).after(sys<left_twin>));
    // Adding a system twice gives two instances under one key. If the twins shared a key, both
    // counts would be 3 instead of 2 and 1.
    EXPECT_EQ(schedule.instances_of(sys<left_twin>), 2u);
    EXPECT_EQ(schedule.instances_of(sys<right_twin>), 1u);
    EXPECT_EQ(schedule.ordered_names(),
              (std::vector<std::string>{"ecs_naming_test::left_twin", "ecs_naming_test::left_twin", "ecs_naming_test::right_twin"}));
}

TEST(SystemIdentity, IsNotTheFunctionsAddress) {
    EXPECT_NE(system_key(sys<left_twin>), reinterpret_cast<SystemKey>(&left_twin));
    // A function and its address are the same template argument once converted to a pointer, so
    // both spellings must give one key.
    EXPECT_EQ(system_key(sys<left_twin>), system_key(sys<&left_twin>));
}

TEST(SystemIdentity, EachLambdaHasItsOwn) {
    auto first = [](ResMut<Trace> t) { t->steps.push_back("twin"); };
    auto second = [](ResMut<Trace> t) { t->steps.push_back("twin"); };
    EXPECT_NE(system_key(first), system_key(second));
    // A copy of a closure has the same type and must keep the key, while a second lambda with the
    // same text has another type.
    EXPECT_EQ(system_key(first), system_key(decltype(first)(first)));
}

}  // namespace ecs_naming_test

#pragma once
// Names table-driven cases after their `name` member.
#include <string>

#include <gtest/gtest.h>

namespace support {

struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace support

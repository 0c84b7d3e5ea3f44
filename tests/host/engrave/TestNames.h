// Names of parameterised test cases from the `name` text of their rows.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace engravetest {

// The row's name with every character that GoogleTest does not take in a
// test name turned into '_'.
template <typename Row>
struct CaseName {
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    }
};

} // namespace engravetest

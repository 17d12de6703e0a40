#pragma once
// The explorer's developer log: nothing is printed; error lines are kept for the report.

#include <string>
#include <utility>
#include <vector>

#include "engine/services.h"

namespace wr {

class ExploreLog : public Log {
public:
    std::vector<std::string> takeErrors() { return std::exchange(errors_, {}); }

protected:
    void emit(bool isError, const std::string& line) override {
        if (isError) errors_.push_back(line);
    }

private:
    std::vector<std::string> errors_;
};

}  // namespace wr

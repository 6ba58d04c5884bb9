// One environment variable set (or unset) for the life of the object, and put back as it was after.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnvironment {
public:
    // Sets the variable to the value; without a value, unsets it.
    explicit ScopedEnvironment(std::string variable, std::optional<std::string> value = std::nullopt)
        : name(std::move(variable)) {
        if (const char* previous = std::getenv(name.c_str())) {
            saved = previous;
        }
        Set(value);
    }
    ~ScopedEnvironment() { Set(saved); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    std::string name;
    std::optional<std::string> saved;
};

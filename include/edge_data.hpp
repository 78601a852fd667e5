#pragma once

#include <string>

// Edge payload: a string, plus the members of every decorator in the pack (public bases, in pack
// order), so that EdgeData<RouteLength> offers set_length beside set_string.
template <typename... Decorators>
class EdgeData : public Decorators... {
public:
    void set_string(const std::string& text) { str = text; }
    std::string get_string() const { return str; }

private:
    std::string str;
};

#pragma once

// Edge decorator: adds a route length, in whatever unit the caller uses, to an EdgeData payload.
class RouteLength {
public:
    void set_length(double route_length) { length = route_length; }
    double get_length() const { return length; }

private:
    double length = 0.0;
};

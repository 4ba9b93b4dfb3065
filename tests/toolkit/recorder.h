// A message receiver for the toolkit's tests: it records every message it gets, in order, into a
// log it may share with other recorders, and can run an action for each.
#pragma once

#include "toolkit/FXObject.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct Received {
    std::string who;
    FXuint type;
    FXuint id;
    bool operator==(const Received&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Received& r) {
    return out << r.who << ":" << r.type << "/" << r.id;
}

class Recorder : public FXObject {
public:
    Recorder(std::string name, std::vector<Received>& log) : name_(std::move(name)), log_(log) {}

    long handle(FXObject* sender, FXSelector sel, void* data) override {
        log_.push_back(Received{name_, FXSELTYPE(sel), FXSELID(sel)});
        last_sender = sender;
        last_data = data;
        if (action) action(sender, sel, data);
        return answer;
    }

    std::function<void(FXObject*, FXSelector, void*)> action;
    long answer = 1;
    FXObject* last_sender = nullptr;
    void* last_data = nullptr;

private:
    std::string name_;
    std::vector<Received>& log_;
};

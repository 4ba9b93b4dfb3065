// Doubles for the editor's tests: policies, a feedback that records what the user would be told,
// and a scope that installs a policy and the editor-wide cache for one test.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "editor/de_specimen.h"
#include "editor/sector_cache.h"

// A policy with fixed answers.
class fixed_policy : public de_specimen {
public:
    explicit fixed_policy(bool modify, bool owns = false) : modify_(modify), owns_(owns) {}
    bool mayModify() override { return modify_; }
    bool ownsApplication() override { return owns_; }

private:
    bool modify_, owns_;
};

class recording_feedback : public de_feedback {
public:
    void sectorError(uint64_t sector) override { sectorErrors.push_back(sector); }
    void errorText(int text) override { errors.push_back(text); }
    bool question(int text, const std::u16string& fileName) override {
        questions.push_back({text, fileName});
        return answer;
    }
    void progressStart(int title, bool* cancel) override {
        titles.push_back(title);
        cancelFlag = cancel;
    }
    void progressText(uint64_t n) override { left.push_back(n); }
    void progressStep() override { ++steps; }
    void progressStop() override { ++stops; }

    std::vector<uint64_t> sectorErrors;
    std::vector<int> errors;
    std::vector<std::pair<int, std::u16string>> questions;
    bool answer = true; // what every question is answered
    std::vector<int> titles;
    std::vector<uint64_t> left;
    int steps = 0, stops = 0;
    bool* cancelFlag = nullptr;
};

// Installs the policy and a fresh editor-wide cache; both go with the scope.
class editor_scope {
public:
    explicit editor_scope(de_specimen* policy) : previous_(de_policy()) {
        de_set_policy(policy);
        cache = de_cache_acquire();
        cache->setFeedback(&feedback);
    }
    ~editor_scope() {
        de_cache_release();
        de_set_policy(previous_);
    }
    sector_cache* cache;
    recording_feedback feedback;

private:
    de_specimen* previous_;
};

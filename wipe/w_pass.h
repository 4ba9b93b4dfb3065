// One step of a wipe algorithm: write a pattern, or read back and compare with what was written.
#pragma once

class WPattern;

constexpr int WPASS_EMPTY = 0; // an entry the editor has not filled in yet
constexpr int WPASS_WRITE = 1;
constexpr int WPASS_VERIFY = 2;

constexpr int WPASS_MAX_REPETITIONS = 255;

class WPass {
public:
    explicit WPass(int number, int kind = WPASS_WRITE) : number_(number), kind_(kind) {}

    int number() const { return number_; }
    void setNumber(int number) { number_ = number; }
    int kind() const { return kind_; }
    // Turning a pass into a verify pass drops its pattern: a verify compares with what was written.
    void setKind(int kind);
    // None for a verify pass.
    WPattern* pattern() const { return kind_ == WPASS_VERIFY ? nullptr : pattern_; }
    // The pattern as given, also for a verify pass (the file reader gives one to every pass).
    WPattern* storedPattern() const { return pattern_; }
    int repetitions() const { return repetitions_; }
    // Repetitions are kept within 0 to 255: a negative count would take work off the total.
    void setRepetitions(int repetitions);
    void setPattern(WPattern* pattern, int repetitions);

private:
    int repetitions_ = 1;
    WPattern* pattern_ = nullptr; // owned by the algorithm
    int number_;
    int kind_;
};

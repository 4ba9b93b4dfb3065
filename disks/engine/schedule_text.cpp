#include "disks/engine/schedule_text.h"

#include <unicode/msgfmt.h>

#include "disks/engine/da.h"
#include "disks/engine/user_operation.h"
#include "disks/partition_types.h"
#include "files/catalogue.h"
#include "files/formatting.h"

namespace {

std::vector<schedule_text_step> steps;
schedule_display_state display;

FXWString text_of(int n) {
    return n >= 0 && n < MESSAGE_COUNT ? FXWString(reinterpret_cast<const UChar*>(message_texts[n])) : FXWString();
}

FXWString fill(int pattern, const icu::Formattable* args, int32_t count) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    if (count > 10) {
        format_message(text_of(pattern), args, count, out, status);
        return out;
    }
    icu::MessageFormat format(text_of(pattern), status);
    icu::FieldPosition position;
    format.format(args, count, out, position, status);
    return U_SUCCESS(status) ? FXWString(out) : FXWString();
}

int operation_text(uint32_t code, uint64_t extra, uint8_t type_after) {
    switch (code) {
    case 2: return 1001;
    case 8:
    case 9: return 1021;
    case 10: return 1022;
    case 28: return extra ? 1042 : 1008;
    case 30: return 1018;
    case 31: return 1019;
    case 40: return 1028;
    case 41: return type_after ? 1030 : 1029;
    case 42: return 1031;
    case 49: return 1040;
    case 53: return 1027;
    case 56: return 1023;
    case 74: return 1041;
    case 79: return 1005;
    case 81: return 1006;
    case 84: return 1007;
    default: return -1;
    }
}

struct side {
    uint64_t disk_id = 0, disk_number = 0, type = 0, kind = 0, sectors = 0, sector_size = 512;
    FXWString type_text, kind_name, size_text;
};

side read_side(bool after) {
    side s;
    da_execute(DA_SCHEDULE_AFTER, after);
    s.disk_id = da_query(DA_PARTITION_DISK_ID);
    da_execute(DA_DISK_ID, s.disk_id);
    s.disk_number = da_query(DA_DISK_NUMBER);
    if (uint64_t size = da_query(DA_DISK_SECTOR_SIZE)) s.sector_size = size;
    s.type = da_query(DA_PARTITION_TYPE) & 0xFF;
    s.type_text = partitionTypeText(uint8_t(s.type));
    s.kind = da_query(DA_FS_KIND);
    static const int kinds[] = {514, 516, 506, 505, 515, 508, 509, 512};
    s.kind_name = text_of(s.kind < 8 ? kinds[s.kind] : 1463);
    s.sectors = da_query(DA_SIZE_SECTORS);
    return s;
}

} // namespace

uint64_t scheduleWorkScale(uint64_t sum) {
    return sum >= 0x10000 ? sum / 0xFFFF + 1 : 1;
}

FXWString partitionTypeText(uint8_t type) {
    if (const char* name = partition_type_name(type)) return FXWString(name);
    FXWString hex;
    hex.format(L"%X", unsigned(type));
    return text_of(1463) + FXWString(u"(") + hex + FXWString(u")");
}

FXWString diskBusText(uint32_t kind) {
    static const int texts[] = {1147, 1133, 1132, 1130, 1151, 1139, 1155, 1146};
    return text_of(kind >= 1 && kind <= 8 ? texts[kind - 1] : 1464);
}

std::vector<FXWString> buildScheduleText(uint64_t step, bool backup) {
    clearScheduleSteps();
    const uint32_t view = backup ? DA_BACKUP_PLAN : DA_SCHEDULE_VIEW;
    // Reading the schedule is not planning: the selection changes it makes, and the pushes and pops
    // that put the selection back, must not enter the journal (an append there would also discard
    // the redo part). The journal switch is saved and set through codes that are never journaled,
    // and it is saved before the selection so that the pop restores the selection unjournaled too.
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    da_execute(DA_PUSH, DA_NO_JOURNAL);
    da_execute(DA_NO_JOURNAL, 1);
    da_execute(DA_PUSH, DA_DISK_ID);
    da_execute(view, 1);
    std::vector<uint64_t> durations;
    uint64_t number = 0;
    da_execute(DA_SCHEDULE_CURSOR, 0);
    while (da_query(DA_SCHEDULE_CURSOR)) {
        ++number;
        const uint32_t code = uint32_t(da_query(DA_STEP_OPERATION));
        const uint64_t extra = da_query(DA_STEP_VALUE);
        FXWString text;
        const icu::Formattable n{int64_t(number)};
        const icu::Formattable marker{icu::UnicodeString(u"%??")};
        if (code == DA_USER_OPERATION) {
            da_execute(DA_SCHEDULE_AFTER, 1);
            FXWString description;
            if (FXQUserDAOperation* o = findOperation(da_query(DA_USER_OPERATION))) o->describe(description);
            icu::Formattable args[] = {n, marker, icu::Formattable(description)};
            text = fill(500, args, 3);
        } else {
            side before = read_side(false), after = read_side(true);
            const int op = operation_text(code, extra, uint8_t(after.type));
            const FXWString op_text = op >= 0 ? text_of(op) : FXWString();
            const bool moved = before.disk_id != after.disk_id;
            if (code == 79) {
                icu::Formattable args[] = {n, marker, icu::Formattable(op_text)};
                text = fill(500, args, 3);
            } else if (code == 28 || code == 30 || code == 31 || code == 41 || code == 81) {
                icu::Formattable args[] = {n,
                                           marker,
                                           icu::Formattable(op_text),
                                           icu::Formattable(int64_t(before.disk_number)),
                                           icu::Formattable(int32_t(moved)),
                                           icu::Formattable(int64_t(after.disk_number)),
                                           icu::Formattable(int64_t(extra)),
                                           icu::Formattable(int32_t(code == 28 && extra != 0))};
                text = fill(501, args, 8);
            } else {
                const double unit_base = double(std::max(before.sectors * before.sector_size,
                                                         after.sectors * after.sector_size));
                const int unit = size_unit_for(unit_base, 0);
                before.size_text = format_size(double(before.sectors * before.sector_size), unit);
                after.size_text = format_size(double(after.sectors * after.sector_size), unit);
                icu::Formattable args[41];
                args[0] = n;
                args[1] = marker;
                args[2] = icu::Formattable(op_text);
                args[3] = icu::Formattable(int64_t(before.disk_number));
                args[4] = icu::Formattable(int32_t(moved));
                args[5] = icu::Formattable(int64_t(after.disk_number));
                for (int i = 6; i < 41; ++i)
                    args[i] = icu::Formattable(int32_t(0));
                args[6] = args[7] = icu::Formattable(icu::UnicodeString(u"-"));
                args[9] = icu::Formattable(int64_t(before.type));
                args[10] = icu::Formattable(before.type_text);
                args[11] = icu::Formattable(int32_t(!before.type_text.isEmpty()));
                args[12] = icu::Formattable(int64_t(after.type));
                args[13] = icu::Formattable(after.type_text);
                args[14] = icu::Formattable(int32_t(!after.type_text.isEmpty()));
                args[15] = icu::Formattable(int32_t(before.type != after.type));
                args[16] = icu::Formattable(before.kind_name);
                args[17] = icu::Formattable(after.kind_name);
                args[18] = icu::Formattable(int32_t(before.kind != after.kind));
                args[19] = args[20] = icu::Formattable(icu::UnicodeString());
                args[25] = icu::Formattable(before.size_text);
                args[26] = icu::Formattable(after.size_text);
                args[27] = icu::Formattable(int32_t(before.size_text != after.size_text));
                text = fill(499, args, 41);
            }
        }
        steps.push_back({text, 0});
        durations.push_back(da_query(DA_STEP_DURATION));
        da_execute(DA_SCHEDULE_CURSOR, 1);
    }
    da_execute(view, 0);
    da_execute(DA_POP, DA_PUSH_MARKER);

    FXWString count;
    count.format(L"%llu", (unsigned long long)steps.size());
    unsigned __int128 sum = 0;
    for (uint64_t d : durations)
        sum += d;
    const uint64_t scale = scheduleWorkScale(sum > UINT64_MAX ? UINT64_MAX : uint64_t(sum));
    display = {};
    display.steps = steps.size();
    display.work_scale = scale;
    std::vector<FXWString> out;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].text.findAndReplace(u"%??", count);
        steps[i].work = durations[i] / scale;
        display.total_work += steps[i].work;
        out.push_back(steps[i].text);
    }
    goToScheduleStep(step);
    return out;
}

const std::vector<schedule_text_step>& scheduleSteps() {
    return steps;
}

const schedule_display_state& scheduleDisplayState() {
    return display;
}

void goToScheduleStep(uint64_t step) {
    display.work_done = 0;
    display.current = 0;
    for (uint64_t i = 0; i < step && i < steps.size(); ++i)
        nextScheduleStep();
}

void nextScheduleStep() {
    if (display.current >= display.steps) return;
    if (display.current) display.work_done += steps[display.current - 1].work;
    ++display.current;
}

void clearScheduleSteps() {
    steps.clear();
    display = {};
}

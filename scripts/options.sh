# The command line of the shell scripts (scripts/ and bench/), read alike by each of them: sourced,
# never run. A script's usage is the comment at its head. --help (or -h) prints it and ends the
# script before it builds or makes anything; an unknown option is refused with it (exit status 2);
# `--` ends the options, so that an operand starting with '-' (a path) can follow; right after an
# option that takes a value, `--` says that the word after it is that value, whatever it starts with
# (`--image -- -x`), while an option word or a lone `--` there is a value left out. An option given
# twice, an empty value or operand and an operand too many are refused alike.

# The comment at the head of the running script, after its first line, without the '#'s.
script_usage() {
    awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"
}

# Refuses the command line: the reason, then the usage, on the error stream.
refuse_command_line() { # REASON
    echo "$(basename -- "$0"): $1" >&2
    script_usage >&2
    exit 2
}

# note_option OPTION [REASON]: refuses the command line when OPTION was given before in it: an
# option that takes one value given twice would keep one of them without a word. REASON, when
# given, is what is said then (by default "OPTION is given twice").
_noted_options=""
note_option() {
    case " $_noted_options " in
        *" $1 "*) refuse_command_line "${2:-$1 is given twice}" ;;
    esac
    _noted_options="$_noted_options $1"
}

# check_option_value OPTION VALUE: refuses an empty value, which is a mistake (an unset shell
# variable, say), never the option's default.
check_option_value() {
    [ -n "$2" ] || refuse_command_line "$1 needs a value, not an empty one"
}

# check_option_word OPTION WORDS_AFTER...: refuses the command line unless a value follows OPTION:
# a word that is no option, or `--` and a word after it. An option word or a lone `--` where the
# value should stand is a value left out (`--image --help` would take --help as a folder).
check_option_word() {
    [ $# -ge 2 ] || refuse_command_line "$1 needs a value"
    case $2 in
        --) [ $# -ge 3 ] || refuse_command_line "$1 needs a value (the -- after it ends the line)" ;;
        # '-' and a digit is no option: a number with a sign, refused as the number it is.
        -[!0-9]*) refuse_command_line "$1 needs a value ($2 is an option; a value starting with '-' goes after --)" ;;
    esac
}

# read_command_line "VALUE_OPTIONS" "OPERAND_NAMES" "$@"
# VALUE_OPTIONS: the script's options that take a value, blank-separated ("--image"); the value of
# each one given is stored in option_NAME (option_image), an option not given leaves it empty; each
# may be given once, with a value that is not empty. OPERAND_NAMES: the names of the operands the
# script takes, in order, each optional ("OUT_DIR BUILD_DIR"); they go to operand_1 ... (each empty
# when not given) and operand_count counts them. An operand given empty is refused (left out, it
# takes its default), and so is one too many. Options may stand anywhere before `--`.
read_command_line() {
    _value_options=$1
    _operand_names=$2
    shift 2
    _noted_options=""
    for _name in $_value_options; do
        eval "option_$(echo "${_name#--}" | tr - _)="
    done
    _max=0
    for _name in $_operand_names; do
        _max=$((_max + 1))
        eval "operand_$_max="
    done
    operand_count=0
    _ended=""
    while [ $# -gt 0 ]; do
        if [ -z "$_ended" ]; then
            case $1 in
                --help | -h)
                    script_usage
                    exit 0
                    ;;
                --)
                    _ended=1
                    shift
                    continue
                    ;;
                -?*)
                    case " $_value_options " in
                        *" $1 "*)
                            note_option "$1"
                            check_option_word "$@"
                            if [ "$2" = -- ]; then
                                check_option_value "$1" "$3"
                                eval "option_$(echo "${1#--}" | tr - _)=\$3"
                                shift 3
                                continue
                            fi
                            check_option_value "$1" "$2"
                            eval "option_$(echo "${1#--}" | tr - _)=\$2"
                            shift 2
                            continue
                            ;;
                    esac
                    refuse_command_line "unknown option $1 (a path starting with '-' goes after --)"
                    ;;
            esac
        fi
        operand_count=$((operand_count + 1))
        [ "$operand_count" -le "$_max" ] || refuse_command_line "too many operands (from $1 on)"
        [ -n "$1" ] || refuse_command_line "$(echo $_operand_names | cut -d' ' -f"$operand_count") is given empty (left out, it takes its default)"
        eval "operand_$operand_count=\$1"
        shift
    done
}

# check_whole_number NAME VALUE LOW HIGH: refuses the command line unless VALUE is a whole number
# (digits only: no sign, blank or letter) from LOW to HIGH. Its digits are counted before any
# arithmetic, so that a long number is refused instead of wrapping in the shell's 64 bits.
check_whole_number() {
    _digits=$(printf '%s' "$2" | sed 's/^0*\([0-9]\)/\1/')
    case $2 in
        '' | *[!0-9]*) _digits=x ;;
    esac
    if [ "$_digits" = x ] || [ ${#_digits} -gt 18 ] || [ "$_digits" -lt "$3" ] || [ "$_digits" -gt "$4" ]; then
        refuse_command_line "$1 is a whole number from $3 to $4, not '$2'"
    fi
}

# The MiB free in FOLDER (whole MiB, rounded down) on stdout; fails where FOLDER is no folder.
free_mib() { # FOLDER
    [ -d "$1" ] || return 1
    df -P -k -- "$1" | awk 'NR == 2 { print int($4 / 1024) }'
}

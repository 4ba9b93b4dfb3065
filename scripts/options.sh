# The command line of the shell scripts (scripts/ and bench/), read alike by each of them: sourced,
# never run. A script's usage is the comment at its head. --help (or -h) prints it and ends the
# script before it builds or makes anything; an unknown option is refused with it (exit status 2);
# `--` ends the options, so that an operand starting with '-' (a path) can follow; right after an
# option that takes a value, `--` says that the word after it is that value, whatever it starts with
# (`--image -- -x`).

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

# read_command_line "VALUE_OPTIONS" MAX_OPERANDS "$@"
# VALUE_OPTIONS: the script's options that take a value, blank-separated ("--image"); the value of
# each one given is stored in option_NAME (option_image), an option not given leaves it empty. The
# operands, at most MAX_OPERANDS, go to operand_1 ... (each empty when not given); operand_count
# counts them. Options may stand anywhere before `--`.
read_command_line() {
    _value_options=$1
    _max=$2
    shift 2
    for _name in $_value_options; do
        eval "option_$(echo "${_name#--}" | tr - _)="
    done
    _i=1
    while [ "$_i" -le "$_max" ]; do
        eval "operand_$_i="
        _i=$((_i + 1))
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
                            [ $# -ge 2 ] || refuse_command_line "$1 needs a value"
                            if [ "$2" = -- ] && [ $# -ge 3 ]; then
                                eval "option_$(echo "${1#--}" | tr - _)=\$3"
                                shift 3
                                continue
                            fi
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

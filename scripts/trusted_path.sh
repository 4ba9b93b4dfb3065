# The shell scripts' face of scripts/trusted_path.py: sourced, never run. The scripts run as root on
# machines that other users share. A folder a script writes its output in, makes scratch names in,
# or reads and runs programs from is taken only when its way passes the rule of trusted_path.py and
# the folder itself is root's or the user's and written by no one else (sticky or not): in a folder
# others may write, another user's link, file, FIFO or folder could stand at any name the script
# then uses. Within such a folder, each output is made under a fresh name of its own (mktemp) and
# moved into place there.

# trusted_folder [--make] WHAT PATH: prints the folder PATH as walked (links resolved); with --make,
# missing folders are made on the way. Where the way or the folder fails the rule, one line on the
# error stream says which part and why ("boot-image: the output folder /tmp/x cannot be used: ...")
# and the status is 1. A folder that is not there, with nothing on the way to it that fails the
# rule, is printed as named: the script says in its own words what it misses there.
trusted_folder() {
    _make=""
    if [ "$1" = --make ]; then
        _make=--make
        shift
    fi
    _why=$(python3 -B "$(dirname -- "$0")/../scripts/trusted_path.py" $_make --own -- "$2" 2>&1) || {
        _why=${_why#*cannot be used: }
        case $_why in
            "there is no folder "*)
                if [ ! -e "$2" ] && [ ! -L "$2" ]; then
                    printf '%s\n' "$2"
                    return 0
                fi
                ;;
        esac
        echo "$(basename -- "$0"): the $1 $2 cannot be used: $_why" >&2
        return 1
    }
    printf '%s\n' "$_why"
}

# on_end COMMAND: runs COMMAND (a cleanup: removing scratch, ending children) when the script ends,
# whether it exits or is stopped by INT, TERM or HUP; a stopped script then ends with 128 + the
# signal's number, as if the signal had ended it.
on_end() {
    _on_end=$1
    trap 'eval "$_on_end"' EXIT
    trap '_ended_by 2' INT
    trap '_ended_by 15' TERM
    trap '_ended_by 1' HUP
}
_ended_by() {
    trap - EXIT INT TERM HUP
    eval "$_on_end"
    exit $((128 + $1))
}

# run_child COMMAND...: runs COMMAND in a process group of its own and waits for it, so that a stop
# of the script reaches it and what it started at once (end_child); its exit status is returned.
# The script's own stop is taken while it waits, not only once the command ends.
_child=""
run_child() {
    setsid "$@" &
    _child=$!
    _status=0
    wait "$_child" || _status=$?
    _child=""
    return "$_status"
}

# end_child: ends the command run_child runs, and everything in its process group (for use in the
# on_end cleanup).
end_child() {
    if [ -n "$_child" ]; then
        # The group, or the command alone when a stop came before it made its group.
        kill -TERM "-$_child" 2>/dev/null || kill -TERM "$_child" 2>/dev/null || true
        wait "$_child" 2>/dev/null || true
        _child=""
    fi
}

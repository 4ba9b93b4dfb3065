# Scratch folders of the shell scripts (scripts/, bench/): sourced, never run. They are made as the
# Python scripts make theirs (scripts/trusted_path.py): in $TMPDIR (by default /tmp), and only once
# the way there passed the rule of files/trusted_path.h, every folder root's or the user's and
# written by no one else unless sticky, every link on the way root's or the user's. The scripts run
# as root: a scratch folder made in a folder another user controls could be moved away under the
# script and another put in its place (a link to any folder of the system), and what the script
# then writes, runs or removes there would be hers to choose.

# scratch_folder NAME: makes a new folder of the script's own (mode 700, named NAME.XXXXXXXX) and
# prints its path; where the way to $TMPDIR fails the rule, one line says which part and why on the
# error stream and the status is 1. The script runs from scripts/ or bench/.
scratch_folder() {
    python3 -B - "$(dirname -- "$0")/../scripts" "$(basename -- "$0")" "${TMPDIR:-/tmp}" "$1" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import trusted_path  # noqa: E402
script, folder, name = sys.argv[2:5]
try:
    print(trusted_path.mkdtemp(name + ".", folder))
except trusted_path.Untrusted as error:
    sys.exit("%s: no scratch folder can be made in TMPDIR %s: %s" % (script, folder, error))
except OSError as error:
    sys.exit("%s: no scratch folder can be made in TMPDIR %s: %s" % (script, folder, error.strerror))
PY
}

# The graphics run: every scene on the real framebuffer, held until the harness has taken its
# screendump; then the input script; then the console's state after the program.
status=0
echo "@@ console before $(gr-driver console)"
for scene in /scenes/*.play; do
    name=$(basename "$scene" .play)
    { echo console; cat "$scene"; echo "mark $name"; echo "until 257 65293"; echo close; } > /tmp/run.play
    gr-driver play /tmp/run.play
    result=$?
    echo "@@ status $name $result"
    [ $result -eq 0 ] || status=1
done

# While the program's console is away, whatever comes to tty2 clears the screen: the harness types
# there to see that the switch released the display.
( while read -r line; do
      dd if=/dev/zero of=/dev/fb0 bs=65536 2>/dev/null
      echo "@@ cleared"
  done < /dev/tty2 ) &
reader=$!

# The mouse's way through the machine (the kernel's mouse devices, gpm), in the log before the input
# script and again when it fails: a click that never arrives is then traced to where it stopped.
mouse_path() {
    echo "@@ mice: $(grep '^N: Name=' /proc/bus/input/devices | grep -i -E 'mouse|ps/2|tablet' | tr '\n' ' ')"
    echo "@@ gpm: $(pidof gpm || echo not running)"
}
mouse_path
gr-driver play /input/input.play
result=$?
echo "@@ status input $result"
if [ $result -ne 0 ]; then
    status=1
    mouse_path
    dmesg | grep -i -E 'psmouse|serio|i8042|mousedev' | sed 's/^/@@ kernel: /'
fi
kill $reader 2>/dev/null

# The console as the program found it, and its keyboard typing lines again. Keys that come while
# nothing holds tty1 open are dropped, so it is held open before the harness is told, and the harness
# types until the line arrives whole.
exec 3< /dev/tty1
echo "@@ console after $(gr-driver console)"
while read -r answer <&3; do
    echo "@@ typed $answer"
    [ "$answer" = ok ] && break
done
exec 3<&-
exit $status

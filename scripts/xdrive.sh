# Driving the program's windows under Xvfb with xdotool, for the walkthrough scripts (sourced).
# Expects build (the build tree), work (a scratch directory), out (where pictures go) and an array
# programs (the process ids started, ended by the caller).

step=0
shot() {
    sleep 1.5
    step=$((step + 1))
    local name
    name=$(printf '%02d-%s.png' $step "$1")
    /usr/bin/import -window root "$out/$name"
    echo "saved $out/$name"
}
# The window whose whole name is $1 (a regular expression), once it shows.
window() { xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1; }
gone() { while xdotool search --onlyvisible --name "^$1\$" >/dev/null; do sleep 0.2; done; }
# Moves the pointer to a point in pixels inside the window named $1 and gives that window the keys.
point_in() {
    local id X Y WIDTH HEIGHT SCREEN WINDOW
    id=$(window "$1")
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove $((X + $2)) $((Y + $3))
    xdotool windowfocus "$id" 2>/dev/null || true
}
click_in() {
    point_in "$1" "$2" "$3"
    xdotool click --repeat "${4:-1}" 1
    sleep 0.5
}
# Keys to the window named $1, the pointer resting at a harmless place inside it.
keys_to() {
    local name=$1
    shift
    point_in "$name" 5 5
    xdotool key --delay 150 "$@"
    sleep 0.5
}
type_text() { xdotool type --delay 30 "$1"; }

start() { # settings-directory arguments...
    local settings=$work/$1
    shift
    XDG_CONFIG_HOME=$settings "$build/src/kelvanote" "$@" &>>"$work/log" &
    programs+=($!)
}

# Closes the announcements of new memos one by one, as they show, until $1 have been closed; the
# first is saved as the picture $2.
take_announcements() {
    local closed=0 id
    for _ in $(seq 150); do
        # The one shown last is on top, and the only one that takes input.
        id=$(xdotool search --onlyvisible --name "^Kelvanote - New Memos\$" | tail -n 1 || true)
        if [[ -n "$id" ]]; then
            ((closed == 0)) && [[ -n "${2:-}" ]] && shot "$2"
            local X Y WIDTH HEIGHT SCREEN WINDOW
            eval "$(xdotool getwindowgeometry --shell "$id")"
            # Its OK button, at the lower right.
            xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 20)) click 1
            closed=$((closed + 1))
            sleep 1
            # Memos that came one after the other are announced one after the other: those that
            # show within a moment go too.
            if ((closed >= $1)); then
                sleep 2
                xdotool search --onlyvisible --name "^Kelvanote - New Memos\$" >/dev/null || return 0
            fi
        fi
        sleep 0.2
    done
    ((closed >= $1)) && return 0
    echo "only $closed of $1 announcements came" >&2
    return 1
}

# Clicks and keys to a window by its id, for two windows of one name (two copies of one account).
click_id() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
    sleep 0.5
}
keys_id() {
    local id=$1
    shift
    click_id "$id" 5 5
    xdotool key --delay 150 "$@"
    sleep 0.5
}

# Sourced by the scripts that run Windows programs under Wine: a work folder removed at the end,
# a throw-away Wine prefix, a virtual X server of the script's own, and socat pseudo-terminal
# pairs mapped to COM ports. Whatever is started here is ended by the EXIT trap it sets.
#
#   wine_env_begin          the work folder ($wine_work) and the trap
#   wine_env_display        an own Xvfb on a display number it picks itself; exports DISPLAY
#   wine_env_prefix         a new prefix in the work folder, booted; exports WINEPREFIX
#   wine_env_pair A B       a socat pty pair, its ends linked as $wine_work/A and $wine_work/B;
#                           the socat's process id in $wine_env_pid
#   wine_env_com N PATH     COM<N> leads to the pty that PATH names now
#   wine_env_com_pair N     a pair whose ends are COM<N> and COM<N+1>
#   wine_env_line_pairs N M a pair for each even COM number from N to M, one for each test that
#                           needs a line of its own; exports TOVIK_WIN_LINE_PAIRS ("port,far,
#                           socat pid,port's tty" entries) and TOVIK_WIN_WORK
#   wine_env_reconnect_port N  COM<N> leads to whatever the link $wine_work/reconnect-near names,
#                           which a test's own socat makes, ends and makes again; exports
#                           TOVIK_WIN_RECONNECT_PORT and TOVIK_WIN_WORK
#   wine_env_track PID      a process of the caller's, ended with the rest

wine_env_pids=()
wine_env_pid=

wine_env_end() {
  set +e
  # Wine first: a pty it opened can be wineserver's controlling terminal, and the hang-up of its
  # master would make wineserver dump its objects.
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  local pid
  for pid in "${wine_env_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${wine_env_pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$wine_work"
}

wine_env_begin() {
  wine_work=$(mktemp -d)
  # Not the prefix of a caller (the Windows stage runs the installer's script in its own).
  unset WINEPREFIX
  trap wine_env_end EXIT
}

wine_env_track() { wine_env_pids+=("$1"); }

wine_env_display() {
  local until=$((SECONDS + 30))
  exec 3>"$wine_work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$wine_work/xvfb.log" 2>&1 &
  wine_env_track $!
  exec 3>&-
  until [ -s "$wine_work/display" ]; do
    if [ "$SECONDS" -ge "$until" ]; then
      echo "Xvfb did not start:" >&2
      cat "$wine_work/xvfb.log" >&2
      return 1
    fi
    sleep 0.1
  done
  export DISPLAY=:$(cat "$wine_work/display")
}

wine_env_prefix() {
  export WINEPREFIX="$wine_work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot -i >/dev/null 2>&1
  wineserver -w
}

wine_env_pair() {
  local a="$wine_work/$1" b="$wine_work/$2"
  socat pty,raw,echo=0,link="$a" pty,raw,echo=0,link="$b" &
  wine_env_pid=$!
  wine_env_track "$wine_env_pid"
  for _ in $(seq 200); do [ -e "$a" ] && [ -e "$b" ] && return 0; sleep 0.05; done
  echo "socat made no pty pair" >&2
  return 1
}

wine_env_com() { ln -sf "$(readlink -f "$2")" "$WINEPREFIX/dosdevices/com$1"; }


# Numbers above 32, which Wine's mount manager leaves alone.
wine_env_com_pair() {
  wine_env_pair "tty$1" "tty$(($1 + 1))"
  wine_env_com "$1" "$wine_work/tty$1"
  wine_env_com "$(($1 + 1))" "$wine_work/tty$(($1 + 1))"
}

wine_env_line_pairs() {
  local n pairs=
  for n in $(seq "$1" 2 "$2"); do
    wine_env_com_pair "$n"
    pairs+="COM$n,COM$((n + 1)),$wine_env_pid,$(readlink -f "$wine_work/tty$n");"
  done
  export TOVIK_WIN_LINE_PAIRS=$pairs TOVIK_WIN_WORK=$wine_work
}

wine_env_reconnect_port() {
  ln -sf "$wine_work/reconnect-near" "$WINEPREFIX/dosdevices/com$1"
  export TOVIK_WIN_RECONNECT_PORT=COM$1 TOVIK_WIN_WORK=$wine_work
}

# Sourced by the test scripts, not run.
# poll SECONDS COMMAND...: waits until COMMAND succeeds, up to SECONDS. The
# bound is a guard only, generous for a loaded machine: what is waited on is
# the command. POLL_STEP (default 0.1 s) is the pause between tries.
poll() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep "${POLL_STEP:-0.1}"
  done
}

#!/bin/sh
# A private PulseAudio server for the capture tests: "start DIR" runs one with a null sink as
# the speakers and a microphone fed by a second null sink, reachable at unix:DIR/native;
# "stop DIR" ends it. Silence is played into both sinks all along, which keeps their latency low
# (an idle null sink hands its monitor data in large, late blocks). Without pulseaudio
# installed, start does nothing and the tests skip.
set -u
dir=$2
case $1 in
start)
  command -v pulseaudio >/dev/null 2>&1 || exit 0
  mkdir -p "$dir"
  HOME=$dir XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes --log-target=file:"$dir/server.log" \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    -L "module-null-sink sink_name=speakers rate=48000 channels=2" \
    -L "module-null-sink sink_name=micfeed rate=44100 channels=1" \
    -L "module-remap-source master=micfeed.monitor source_name=microphone" </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/pids"
  export PULSE_SERVER=unix:$dir/native
  for _ in $(seq 50); do
    if pactl info >/dev/null 2>&1; then
      pactl set-default-sink speakers && pactl set-default-source microphone
      for sink in speakers micfeed; do
        pacat --playback -d "$sink" --latency-msec=20 </dev/zero >/dev/null 2>&1 &
        echo $! >>"$dir/pids"
      done
      sleep 1  # the sinks settle on the low latency
      exit 0
    fi
    sleep 0.1
  done
  exit 0
  ;;
stop)
  if [ -f "$dir/pids" ]; then
    for pid in $(cat "$dir/pids"); do kill "$pid" 2>/dev/null; done
  fi
  rm -rf "$dir"
  exit 0
  ;;
esac

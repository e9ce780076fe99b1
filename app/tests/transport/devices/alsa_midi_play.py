#!/usr/bin/python3
"""Opens a virtual ALSA sequencer port, waits for the program to connect, plays notes.

Usage: alsa_midi_play.py PORT_NAME READY_MARK GO_MARK NOTE...
READY_MARK is created once the port exists; the notes (each on for 100 ms,
then off) are played once GO_MARK exists.
"""
import os
import sys
import time

import mido


def main():
    name, ready, go = sys.argv[1:4]
    notes = [int(n) for n in sys.argv[4:]]
    with mido.open_output(name, virtual=True) as port:
        open(ready, 'w').close()
        deadline = time.monotonic() + 20
        while not os.path.exists(go):
            if time.monotonic() > deadline:
                return 2
            time.sleep(0.01)
        for note in notes:
            port.send(mido.Message('note_on', note=note, velocity=100))
            time.sleep(0.1)
            port.send(mido.Message('note_off', note=note, velocity=0))
            time.sleep(0.05)
        time.sleep(0.2)
    return 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
"""Plays a raw stereo 32-bit float file into two JACK ports, once.

Usage: jack_play.py FILE LEFT_PORT RIGHT_PORT STARTED_MARK
The server is the one JACK_DEFAULT_SERVER names. STARTED_MARK is created when
the first frames went out; the program ends after the last frame.
"""
import array
import sys
import threading

import jack


def main():
    path, left_target, right_target, mark = sys.argv[1:5]
    data = array.array('f')
    with open(path, 'rb') as f:
        data.frombytes(f.read())
    channels = (data[0::2], data[1::2])
    frames = len(channels[0])

    client = jack.Client('pvplayer', no_start_server=True)
    outs = [client.outports.register('out_1'), client.outports.register('out_2')]
    state = {'go': False, 'pos': 0}
    started = threading.Event()
    finished = threading.Event()

    @client.set_process_callback
    def process(n):
        pos = state['pos'] if state['go'] else frames
        for port, source in zip(outs, channels):
            buf = memoryview(port.get_buffer()).cast('B').cast('f')
            chunk = source[pos:pos + n]
            buf[:len(chunk)] = chunk
            if len(chunk) < n:
                buf[len(chunk):] = array.array('f', bytes(4 * (n - len(chunk))))
        if state['go']:
            if pos == 0:
                started.set()
            state['pos'] = pos + n
            if state['pos'] >= frames:
                finished.set()

    with client:
        client.connect(outs[0], left_target)
        client.connect(outs[1], right_target)
        state['go'] = True
        if not started.wait(10):
            return 2
        open(mark, 'w').close()
        if not finished.wait(frames / client.samplerate + 10):
            return 3
    return 0


if __name__ == '__main__':
    sys.exit(main())

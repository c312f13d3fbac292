#!/usr/bin/env python3
"""Places WAV files on the tracks of a saved session, whole, from the session's start, and sets
the session range to the longest of them. The headless Lua interpreter has no import call, so the
files are copied into the session's audio folder and the session file is given their sources,
regions and range.

usage: add-regions.py SESSION_DIR SESSION_NAME TRACK=FILE.wav [TRACK=FILE.wav ...]
"""
import os
import shutil
import sys
import wave
import xml.etree.ElementTree as ET

SUPERCLOCK_PER_SECOND = 282240000


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip())
    session_dir, name = sys.argv[1], sys.argv[2]
    path = os.path.join(session_dir, name + ".ardour")
    tree = ET.parse(path)
    root = tree.getroot()
    rate = int(root.get("sample-rate"))
    next_id = int(root.get("id-counter")) + 1000

    def new_id():
        nonlocal next_id
        next_id += 1
        return str(next_id)

    # The sources live under the folder named after the session folder, whatever the session is called.
    audio_dir = os.path.join(session_dir, "interchange", os.path.basename(os.path.normpath(session_dir)), "audiofiles")
    os.makedirs(audio_dir, exist_ok=True)
    sources = root.find("Sources")
    playlists = {p.get("orig-track-id"): p for p in root.find("Playlists")}
    routes = {r.get("name"): r for r in root.iter("Route")}
    longest = 0

    for assignment in sys.argv[3:]:
        track, wav_path = assignment.split("=", 1)
        if track not in routes:
            sys.exit(f"no track named {track} in {path}")
        with wave.open(wav_path) as w:
            if w.getframerate() != rate:
                sys.exit(f"{wav_path}: {w.getframerate()} Hz, the session runs at {rate} Hz")
            channels, frames = w.getnchannels(), w.getnframes()
        file_name = os.path.basename(wav_path)
        shutil.copyfile(wav_path, os.path.join(audio_dir, file_name))
        length = frames * SUPERCLOCK_PER_SECOND // rate
        longest = max(longest, length)

        region = {"name": os.path.splitext(file_name)[0], "muted": "0", "opaque": "1", "locked": "0",
                  "video-locked": "0", "automatic": "0", "whole-file": "0", "import": "0", "external": "0",
                  "sync-marked": "0", "left-of-split": "0", "right-of-split": "0", "hidden": "0",
                  "position-locked": "0", "valid-transients": "0", "start": "a0", "length": f"a{length}@a0",
                  "position": "a0", "sync-position": "a0", "ancestral-start": "a0", "ancestral-length": "a0@a0",
                  "stretch": "1", "shift": "1", "layering-index": "0", "tags": "", "contents": "0",
                  "id": new_id(), "type": "audio", "scale-amplitude": "1", "envelope-active": "0",
                  "default-fade-in": "0", "default-fade-out": "0", "fade-in-active": "1",
                  "fade-out-active": "1", "channels": str(channels)}
        for channel in range(channels):
            source_id = new_id()
            ET.SubElement(sources, "Source", {"name": file_name, "type": "audio", "flags": "", "id": source_id,
                                              "captured-for": "", "channel": str(channel), "origin": "", "gain": "1"})
            region[f"source-{channel}"] = source_id
            region[f"master-source-{channel}"] = source_id
        ET.SubElement(playlists[routes[track].get("id")], "Region", region)

    locations = root.find("Locations")
    for old in locations.findall("Location"):
        if "IsSessionRange" in old.get("flags", ""):
            locations.remove(old)
    ET.SubElement(locations, "Location", {"id": new_id(), "name": "session", "start": "a0", "end": f"a{longest}",
                                          "flags": "IsSessionRange", "locked": "0", "timestamp": "0", "cue": "0"})
    root.set("id-counter", str(next_id + 1))
    tree.write(path, encoding="UTF-8", xml_declaration=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Gravlen.lv2 as Debian's LV2 tools see it, checked against Gravlen.so as gravlen-host sees it.

  check_with_lv2_tools.py describe BUNDLE_DIR SCHEMA_DIR HOST VST_MODULE
      lv2ls lists the plug-in; lv2info shows it as a compressor with every parameter of the VST 2
      module as a control port (Bypass as the "enabled" port), four audio ports and the key's two
      side-chain inputs, the latency port and the module's programs as presets.
  check_with_lv2_tools.py validate BUNDLE_DIR SCHEMA_DIR
      sord_validate finds no error in the bundle's Turtle against the LV2 schemas.
  check_with_lv2_tools.py gstreamer BUNDLE_DIR HOST VST_MODULE WORK_DIR
      GStreamer's lv2 element offers the plug-in as an audio filter with one two-channel pad each way
      (the stereo port groups), and a gst-launch-1.0 render through it equals gravlen-host's render of
      the VST 2 module, at the defaults and at other settings. GStreamer starts every toggled port
      off, whatever its default, so the render sets enabled=true as a user must. GStreamer 1.22
      takes no plug-in with a side-chain input group: leaving Gravlen out for that reason passes.
  check_with_lv2_tools.py apply BUNDLE_DIR HOST VST_MODULE WORK_DIR
      lv2apply renders a test file (with a silent key) at the defaults and at each preset (its port values read from
      the bundle's presets.ttl); gravlen-host renders the same file through the VST 2 module with
      the same program, in lv2apply's blocks of one frame: the outputs must be equal bit for bit.

LV2_PATH is set to BUNDLE_DIR (plus SCHEMA_DIR where class labels are needed), so only this build's
bundle is seen. The plug-in's URI is the one its manifest states (the build writes it from the
effect's description, whose test pins it).
"""
import os
import re
import subprocess
import sys

SCHEMAS = ["atom", "buf-size", "core", "data-access", "dynmanifest", "event", "instance-access", "log", "midi",
         "morph", "options", "parameters", "patch", "port-groups", "port-props", "presets", "resize-port",
         "schemas", "state", "time", "ui", "units", "uri-map", "urid", "worker"]
PSET_VALUE = "<http://lv2plug.in/ns/ext/presets#value>"
LV2_SYMBOL = "<http://lv2plug.in/ns/lv2core#symbol>"
LV2_PORT = "<http://lv2plug.in/ns/lv2core#port>"
RDFS_LABEL = "<http://www.w3.org/2000/01/rdf-schema#label>"
RDF_TYPE = "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>"
LV2_PLUGIN = "<http://lv2plug.in/ns/lv2core#Plugin>"
PG_SIDE_CHAIN_OF = "<http://lv2plug.in/ns/ext/port-groups#sideChainOf>"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def run(args, env=None):
    result = subprocess.run(args, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        raise SystemExit("%s failed (%d):\n%s%s" % (args[0], result.returncode, result.stdout, result.stderr))
    return result.stdout


def lv2_env(*dirs):
    env = dict(os.environ)
    env["LV2_PATH"] = ":".join(dirs)
    return env


def vst_info(host, module):
    """Parameter names and program names as gravlen-host prints them."""
    text = run([host, "info", module])
    # A name may hold a space; the display column follows after two or more.
    params = re.findall(r"^\s+\d+\s+(\S(?:.*?\S)?)\s{2,}", text.split("Parameters (index")[1].split("Programs")[0], re.M)
    programs = re.findall(r"^\s+\d+\s+(.+?)\s*$", text.split("Programs (current")[1].split("\n", 1)[1], re.M)
    return params, programs


def lv2info_ports(text):
    ports = {}
    for block in re.split(r"\n\tPort \d+:\n", text)[1:]:
        fields = dict(re.findall(r"^\t\t(\w[\w ]*?):\s+(.*)$", block, re.M))
        ports[fields["Symbol"]] = (fields, block)
    return ports


def bundle_triples(bundle_dir, name):
    """The (subject, predicate, object) statements of one of the bundle's files, through sordi."""
    path = os.path.join(bundle_dir, "Gravlen.lv2", name)
    return [line.rstrip(" .").split(" ", 2)
            for line in run(["sordi", "-o", "ntriples", "file://" + path]).splitlines() if line]


def bundle_uri(bundle_dir):
    """The plug-in's URI: the subject of Gravlen.lv2/manifest.ttl that is an lv2:Plugin."""
    found = [s.strip("<>") for s, p, o in bundle_triples(bundle_dir, "manifest.ttl")
             if p == RDF_TYPE and o == LV2_PLUGIN]
    check(len(found) == 1, "the manifest names %d lv2:Plugin subjects, not one" % len(found))
    return found[0] if found else ""


def describe(bundle_dir, schema_dir, host, module):
    uri = bundle_uri(bundle_dir)
    check(uri in run(["lv2ls"], lv2_env(bundle_dir)).split(), "lv2ls does not list " + uri)
    text = run(["lv2info", uri], lv2_env(bundle_dir, schema_dir))
    check(re.search(r"^\tName:\s+Gravlen$", text, re.M) is not None, "lv2info shows no name Gravlen")
    check(re.search(r"^\tClass:\s+Compressor Plugin$", text, re.M) is not None, "the class is not a compressor")
    ports = lv2info_ports(text)
    params, programs = vst_info(host, module)
    # After the audio ports and the first release's five control ports; a parameter added later has
    # its port at the end, so every saved session keeps its indices.
    latency = 4 + 5
    check("Has latency:       yes, reported by port %d" % latency in text, "no latency port %d" % latency)
    for symbol, name in [("in_l", "Left In"), ("in_r", "Right In"), ("out_l", "Left Out"), ("out_r", "Right Out")]:
        check(symbol in ports and ports[symbol][0]["Name"] == name and "AudioPort" in ports[symbol][1],
              "no audio port %s (%s)" % (symbol, name))
    for name in params:
        if name == "Bypass":
            fields, block = ports.get("enabled", ({}, ""))
            check(fields.get("Designation", "").endswith("#enabled") and "#toggled" in block
                  and fields.get("Default", "").startswith("1.0"), "Bypass is not the toggled enabled port")
            continue
        # VST 2 cuts a name to 8 characters; the port carries it whole.
        fields, block = next(((f, b) for f, b in ports.values()
                              if f.get("Name", "")[:8] == name and "ControlPort" in b and "InputPort" in b),
                             ({}, ""))
        check(bool(fields), "no control input port for " + name)
        check(all(k in fields for k in ("Minimum", "Maximum", "Default")), "no range or default for " + name)
    meters = ["peak_l", "peak_r", "reduction"]
    for symbol in meters:
        fields, block = ports.get(symbol, ({}, ""))
        check("OutputPort" in block and "ControlPort" in block, "no meter output port " + symbol)
    for symbol in ("sc_l", "sc_r"):
        fields, block = ports.get(symbol, ({}, ""))
        check("AudioPort" in block and "InputPort" in block and "isSideChain" in block,
              "no side-chain audio input " + symbol)
    check(len(ports) == 4 + len(params) + 1 + len(meters) + 2,
          "%d ports, expected %d" % (len(ports), 4 + len(params) + 1 + len(meters) + 2))
    ui = re.search(r"^\tUIs:\n\t\t(\S+)\n\t\t\tClass:\s+(\S+)\n\t\t\tBinary:\s+(\S+)", text, re.M)
    check(ui is not None and ui.group(1) == uri + "#ui" and ui.group(2).endswith("ui#X11UI")
          and ui.group(3).endswith("/Gravlen.lv2/GravlenUI.so"), "lv2info shows no X11 UI in GravlenUI.so")
    presets = re.findall(r"^\t         (.+)$", text.split("Presets:")[1].split("\n\tPort")[0], re.M)
    check(sorted(presets) == sorted(programs), "presets %s differ from the programs %s" % (presets, programs))


def validate(bundle_dir, schema_dir):
    schemas = []
    for name in SCHEMAS:
        folder = os.path.join(schema_dir, name + ".lv2")
        schemas += sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".ttl"))
    bundle = os.path.join(bundle_dir, "Gravlen.lv2")
    ours = sorted(os.path.join(bundle, f) for f in os.listdir(bundle) if f.endswith(".ttl"))
    result = subprocess.run(["sord_validate"] + schemas + ours, capture_output=True, text=True)
    report = result.stdout + result.stderr
    print(report.strip().splitlines()[-1] if report.strip() else "(no output)")
    check(result.returncode == 0, "sord_validate exited with %d" % result.returncode)
    check(re.search(r"Found 0 errors", report) is not None, "sord_validate found errors:\n" + report)


def preset_settings(bundle_dir):
    """{label: [(symbol, value text)]} from the bundle's presets.ttl, through sordi."""
    triples = bundle_triples(bundle_dir, "presets.ttl")
    labels = {s: o.strip('"') for s, p, o in triples if p == RDFS_LABEL}
    symbols = {s: o.strip('"') for s, p, o in triples if p == LV2_SYMBOL}
    values = {s: o.strip('"').split('"^^')[0] for s, p, o in triples if p == PSET_VALUE}
    settings = {}
    for s, p, o in triples:
        if p == LV2_PORT and s in labels:
            settings.setdefault(labels[s], []).append((symbols[o], values[o]))
    return settings


def read_samples(path):
    """The bytes of a WAV file's data chunk (the header chunks around it, such as a peak chunk with
    its time stamp, may differ between writers)."""
    with open(path, "rb") as f:
        data = f.read()
    position = 12
    while position + 8 <= len(data):
        size = int.from_bytes(data[position + 4:position + 8], "little")
        if data[position:position + 4] == b"data":
            return data[position + 8:position + 8 + size]
        position += 8 + size + (size & 1)
    raise SystemExit(path + " has no data chunk")


def apply(bundle_dir, host, module, work):
    uri = bundle_uri(bundle_dir)
    os.makedirs(work, exist_ok=True)
    source = os.path.join(work, "input.wav")
    run([host, "generate", source, "--seconds", "1.5", "--rate", "44100", "--channels", "2", "--format", "float"])
    keyed = os.path.join(work, "input-silent-key.wav")
    # lv2apply feeds a file's channels to every audio input in port order, the key's two last.
    run([os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "wav-add-silent-key"),
         source, keyed])
    settings = preset_settings(bundle_dir)
    _, programs = vst_info(host, module)
    check(sorted(settings) == sorted(programs), "presets.ttl holds %s, the module %s" % (sorted(settings), programs))
    cases = [("defaults", None, [])] + [(name, name, settings.get(name, [])) for name in programs]
    for label, program, ports in cases:
        slug = re.sub(r"\W+", "_", label.lower())
        lv2_out = os.path.join(work, slug + "-lv2.wav")
        vst_out = os.path.join(work, slug + "-vst.wav")
        controls = [arg for symbol, value in ports for arg in ("-c", symbol, value)]
        run(["lv2apply", "-i", keyed, "-o", lv2_out] + controls + [uri], lv2_env(bundle_dir))
        run([host, "process", module, source, vst_out, "--block", "1", "--format", "float", "--quiet"]
            + (["--preset", program] if program else []))
        a, b = read_samples(lv2_out), read_samples(vst_out)
        same = a == b and len(a) > 0
        print("%-14s %s" % (label, "bit-identical" if same else "DIFFERENT"))
        check(same, "%s: lv2apply and gravlen-host outputs differ" % label)


def gstreamer(bundle_dir, host, module, work):
    os.makedirs(work, exist_ok=True)
    env = lv2_env(bundle_dir)
    # A registry of its own, so this bundle is scanned afresh and nothing of the user's is touched.
    env["GST_REGISTRY"] = os.path.join(work, "registry.bin")
    if os.path.exists(env["GST_REGISTRY"]):
        os.remove(env["GST_REGISTRY"])
    listing = run(["gst-inspect-1.0", "lv2"], env)
    found = re.search(r"^\s+(\S+): Gravlen$", listing, re.M)
    # GStreamer's lv2 element (1.22) takes only plug-ins with one sink pad; the side chain's group
    # is a second one, so it leaves Gravlen out. Anything else that keeps it out is a fault.
    has_key = any(p == PG_SIDE_CHAIN_OF for s, p, o in bundle_triples(bundle_dir, "Gravlen.ttl"))
    if found is None and has_key:
        print("gst-inspect-1.0 leaves Gravlen out: its lv2 element takes no side-chain input group")
        return
    check(found is not None, "gst-inspect-1.0 lv2 does not list Gravlen:\n" + listing)
    if not found:
        return
    element = found.group(1)
    details = run(["gst-inspect-1.0", element], env)
    check("GstAudioFilter" in details, "Gravlen is not an audio filter in GStreamer")
    for pad in ("SINK template: 'sink'", "SRC template: 'src'"):
        section = details.split(pad, 1)[1].split("template:", 1)[0] if pad in details else ""
        check("channels: 2" in section, "no two-channel %s pad" % pad.split()[0].lower())

    source = os.path.join(work, "input.wav")
    run([host, "generate", source, "--seconds", "1.5", "--rate", "44100", "--channels", "2", "--format", "float"])
    cases = [("defaults", {}, []),
             ("settings", {"compress": "80", "mix": "50", "input": "-3"},
              ["--set", "Compress=80", "--set", "Mix=50", "--set", "Input=-3"])]
    for label, properties, settings in cases:
        gst_out = os.path.join(work, label + "-gst.wav")
        vst_out = os.path.join(work, label + "-vst.wav")
        props = ["enabled=true"] + ["%s=%s" % item for item in sorted(properties.items())]
        run(["gst-launch-1.0", "-q", "filesrc", "location=" + source, "!", "wavparse", "!", "audioconvert", "!",
             "audio/x-raw,format=F32LE,channels=2", "!", element] + props +
            ["!", "audioconvert", "!", "audio/x-raw,format=F32LE", "!", "wavenc", "!", "filesink",
             "location=" + gst_out], env)
        run([host, "process", module, source, vst_out, "--format", "float", "--quiet"] + settings)
        a, b = read_samples(gst_out), read_samples(vst_out)
        same = a == b and len(a) > 0
        print("%-14s %s" % (label, "bit-identical" if same else "DIFFERENT"))
        check(same, "%s: the gst-launch-1.0 and gravlen-host outputs differ" % label)


def main(argv):
    commands = {"describe": (describe, 4), "validate": (validate, 2), "apply": (apply, 4),
                "gstreamer": (gstreamer, 4)}
    if len(argv) < 2 or argv[1] not in commands or len(argv) - 2 != commands[argv[1]][1]:
        print(__doc__)
        return 2
    commands[argv[1]][0](*argv[2:])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

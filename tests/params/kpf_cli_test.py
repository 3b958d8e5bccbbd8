#!/usr/bin/env python3
"""korvane-cli kpf commands on files made from every sample data sheet.

Usage: kpf_cli_test.py CLI SAMPLE_EDS_DIR FIXTURE_SHEET_DIR
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

CLI, SAMPLES, FIXTURES = sys.argv[1:4]
failures = []
counts = {"files": 0, "set": 0, "convert": 0}


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def run(*args, eds=SAMPLES):
    p = subprocess.run([CLI, *args, "--eds-dir", eds], capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout, p.stderr


def number(text):
    return float(text) if re.fullmatch(r"-?\d+(\.\d+)?", text) else None


def sheets():
    rc, out, _ = run("eds", "list", "--json")
    assert rc == 0, "eds list failed"
    for t in json.loads(out)["driveTypes"]:
        for v in t["versions"]:
            yield t["driveType"], v["softwareVersion"], [m["model"] for m in v["models"]]


def exercise(tmp, dtype, sw, model, others):
    tag = f"type {dtype} sw {sw} model {model}"
    base = os.path.join(tmp, f"t{dtype}_{sw}_{model}.kpf")
    rc, _, err = run("kpf", "new", "--type", str(dtype), "--model", str(model), "--sw", str(sw), "-o", base)
    check(rc == 0, f"{tag}: new ({err.strip()})")
    if rc:
        return
    counts["files"] += 1
    rc, out, err = run("kpf", "show", base, "--json")
    check(rc == 0, f"{tag}: show ({err.strip()})")
    shown = json.loads(out)
    info = shown["fileInfo"]
    check((info["driveType"], info["model"], info["softwareVersion"]) == (dtype, model, sw), f"{tag}: identity")
    check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d", info["created"] or "") is not None
          and info["createdText"] != "", f"{tag}: creation date in ISO 8601 beside the file's text")
    check(info["lastFromDrive"] is None and info["lastFromDriveText"] == "0", f"{tag}: never read from a drive")
    values = shown["values"]
    check(all(not v["nonDefault"] for v in values), f"{tag}: a new file holds defaults only")
    text = open(base, "rb").read().decode("latin-1")
    count = int(re.search(r"ParamCount=\[(\d+)\]", text).group(1))
    check(count == len(values) == len(re.findall(r"\t=\t", text)), f"{tag}: ParamCount, lines and values agree")
    rc, _, _ = run("kpf", "diff", base, "--defaults")
    check(rc == 0, f"{tag}: diff against the defaults of a new file")

    # A numerical value at its maximum is accepted; one beyond is refused and changes nothing.
    target = None
    for v in values:
        if v["max"] is not None and number(v["maxText"]) is not None and v["maxText"] != v["defaultText"]:
            target = (v["name"], v["maxText"], v["max"])
            break
    if target:
        name, maxText, maxValue = target
        counts["set"] += 1
        edited = base.replace(".kpf", "_set.kpf")
        rc, _, err = run("kpf", "set", base, f"{name}={maxText}", "-o", edited)
        check(rc == 0, f"{tag}: set {name}={maxText} ({err.strip()})")
        rc, out, _ = run("kpf", "diff", base, edited, "--json")
        diff = json.loads(out)
        check(rc == 1 and [d["name"] for d in diff["different"]] == [name], f"{tag}: diff shows {name} only")
        before = open(base, "rb").read()
        rc, _, err = run("kpf", "set", base, f"{name}={maxValue + 1000}")
        check(rc == 2 and "[50016]" in err, f"{tag}: out-of-range value refused")
        check(open(base, "rb").read() == before, f"{tag}: refused set leaves the file unchanged")

    report = base.replace(".kpf", ".txt")
    rc, _, err = run("kpf", "report", base, "-o", report)
    check(rc == 0 and os.path.getsize(report) > 0, f"{tag}: report ({err.strip()})")

    for osw, models in others:
        omodel = model if model in models else models[0]
        converted = base.replace(".kpf", f"_to_{osw}.kpf")
        rc, _, err = run("kpf", "convert", base, "--type", str(dtype), "--model", str(omodel), "--sw", str(osw),
                         "-o", converted)
        check(rc == 0, f"{tag}: convert to sw {osw} model {omodel} ({err.strip()})")
        counts["convert"] += 1
        if rc == 0:
            rc, out, _ = run("kpf", "show", converted, "--json")
            check(rc == 0 and json.loads(out)["fileInfo"]["softwareVersion"] == osw, f"{tag}: converted file reads")

    damaged = base.replace(".kpf", "_cut.kpf")
    with open(damaged, "wb") as f:
        f.write(open(base, "rb").read()[: len(text) // 2])
    rc, _, err = run("kpf", "show", damaged)
    check(rc == 2 and "[50005]" in err, f"{tag}: damaged file gives 50005")


def other_eds_version(tmp):
    # A file made with EDS version 2.0 of a sheet opened where only version 3.0 is installed.
    old, new = os.path.join(tmp, "eds_old"), os.path.join(tmp, "eds_new")
    os.mkdir(old)
    os.mkdir(new)
    shutil.copy(os.path.join(FIXTURES, "drive7_sw10.kpe"), old)
    shutil.copy(os.path.join(FIXTURES, "drive7_sw10_eds3.kpe"), new)
    path = os.path.join(tmp, "old.kpf")
    rc, _, _ = run("kpf", "new", "--type", "7", "--model", "1", "--sw", "1.0", "-o", path, eds=old)
    check(rc == 0, "fixture: new")
    run("kpf", "set", path, "AccelTime=42", eds=old)
    rc, _, err = run("kpf", "show", path, eds=new)
    check(rc == 2 and "[50073]" in err, "fixture: lower EDS version reported with 50073")
    rc, out, _ = run("kpf", "show", path, "--json", "--convert-eds-version", eds=new)
    shown = json.loads(out) if rc == 0 else {}
    check(rc == 0 and shown["fileInfo"]["dataSheetVersion"] == 3.0, "fixture: converted to the installed version")
    check(rc == 0 and [v["value"] for v in shown["values"] if v["name"] == "AccelTime"] == [42.0],
          "fixture: values carried over")


def main():
    tmp = tempfile.mkdtemp(prefix="kpfcli.")
    try:
        all_sheets = list(sheets())
        check(len(all_sheets) > 0, "sample sheets found")
        for dtype, sw, models in all_sheets:
            others = [(s, m) for t, s, m in all_sheets if t == dtype and s != sw]
            for model in models:
                exercise(tmp, dtype, sw, model, others)
        other_eds_version(tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"files {counts['files']}, set checks {counts['set']}, conversions {counts['convert']}; "
          f"{len(failures)} failure(s)")
    check(counts["set"] == counts["files"], "every file had a numerical value to set")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

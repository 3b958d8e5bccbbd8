#!/usr/bin/env python3
"""Generates valid data sheets for the benchmarks.

    gen_sheet.py sheet --params 5000 --out big.kpe      one large sheet, three languages
    gen_sheet.py dir --count 1000 --out DIR             many small sheets for the directory scan

The sheets go through the same writer and checks as the shipped samples (EDS/source), so
they read with result code 1. Content is pseudo-random but reproducible (fixed seed).
"""
import argparse
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "EDS", "source"))

from sheetgen import E, LANGS, NO_UNIT, SPAN, T, U, Sheet, enum, num, write_file  # noqa: E402

WORDS = {
    "English": "motor drive speed torque current voltage limit ramp time input output relay signal filter "
               "level delay brake fan pump pressure sensor reference value control stop start fault warning "
               "counter mode the of when while above below set by to from and".split(),
    "German": "Motor Antrieb Drehzahl Moment Strom Spannung Grenze Rampe Zeit Eingang Ausgang Relais Signal "
              "Filter Pegel Verzögerung Bremse Lüfter Pumpe Druck Fühler Sollwert Wert Regelung Stopp Start "
              "Störung Warnung Zähler Betriebsart der die das wenn während über unter von bis und".split(),
    "Spanish": "motor variador velocidad par corriente tensión límite rampa tiempo entrada salida relé señal "
               "filtro nivel retardo freno ventilador bomba presión sensor consigna valor control paro marcha "
               "fallo aviso contador modo el la de cuando mientras sobre bajo por hasta y".split(),
}
NUM_TYPES = ["UNSIGNED_INT16", "SIGNED_INT16", "UNSIGNED_INT8", "SIGNED_INT8", "BOOL", "FLOAT32",
             "UNSIGNED_INT32", "SIGNED_INT32"]
NUM_WEIGHTS = [40, 25, 10, 5, 5, 7, 4, 4]


def sentence(rng, lang, lo, hi):
    words = [rng.choice(WORDS[lang]) for _ in range(rng.randint(lo, hi))]
    text = " ".join(words)
    return text[0].upper() + text[1:] + "."


def texts(rng, lo, hi, langs):
    return {lang: sentence(rng, lang, lo, hi) for lang in langs}


def make_models(n):
    return [dict(number=i + 1, size=f"{(i + 1) * 1.5:g}kW", name=f"Size {i + 1}", kw=(i + 1) * 1.5, type=9)
            for i in range(n)]


def make_params(rng, count, langs):
    params = []
    address = 40001
    for i in range(count):
        name = f"Param{i:05d}"
        long = texts(rng, 2, 4, langs)
        help = texts(rng, 8, 20, langs)
        ext = texts(rng, 10, 25, langs) if rng.random() < 0.5 else {lang: "" for lang in langs}
        if rng.random() < 0.25:
            items = [Enum_(v, texts(rng, 1, 3, langs)) for v in range(rng.randint(2, 8))]
            p = enum(name, long, help, ext, address=address, items=items, dflt=0)
        else:
            sec = rng.choices(NUM_TYPES, NUM_WEIGHTS)[0]
            lo_span, hi_span, _ = SPAN[sec]
            lo = max(lo_span, -1000) if lo_span < 0 else 0
            hi = min(hi_span, 10000)
            if rng.random() < 0.2:
                hi_value = lambda m, hi=hi: min(hi, round(100 * m["kw"]))  # noqa: E731
                dflt = lambda m, hi=hi: round(10 * m["kw"]) if hi > 1 else 0  # noqa: E731
            else:
                hi_value, dflt = hi, min(hi, 10)
            scale = (0, 1, 1, rng.choice([1, 10, 100]))
            if i > 10 and rng.random() < 0.05:
                target = params[rng.randrange(len(params))]
                if target.kind == "NUM":
                    scale = (0, 1, target.name, 1000)
            specials = [Enum_(0, {lang: "Off" for lang in langs})] if rng.random() < 0.05 and lo == 0 else []
            unit = U(rng.choice(["A", "V", "s", "%", "Hz", "rpm"])) if rng.random() < 0.8 else NO_UNIT
            p = num(name, long, help, ext, address=address, sec=sec, lo=lo, hi=hi_value, dflt=dflt,
                    fmt=rng.choice(["%.0f", "%.1f", "%.2f"]), unit=unit, scale=scale, specials=specials)
        params.append(p)
        address += p.regs
    return params


def Enum_(value, texts_):
    e = E(value, "", "", "")
    e.texts = texts_
    return e


def make_sheet(rng, *, params, langs=LANGS, drive_type=9, sw=1.0, eds_version=1, models=6):
    plist = make_params(rng, params, langs)
    roles = {k: "NO_IDX" for k in (
        "Start Stop Reset KeyboardMode ReferenceMode MotorSpeed KeyboardSpeed ReferenceSpeed MinSpeedLimit "
        "MaxSpeedLimit DirectionLimit MotorTorque KeyboardTorque ReferenceTorque MinTorqueLimit MaxTorqueLimit "
        "MotorCurrent OutputVoltage BusVoltage MotorTemperature InverterTemperature DriveStatus").split()}
    roles["MotorSpeed"] = plist[0].name
    members = [p.name for p in plist if p.disp == "NORMAL"]
    groups = [(str(g + 1), T(f"Group {g + 1}", f"Gruppe {g + 1}", f"Grupo {g + 1}"), members[g::10])
              for g in range(10)]
    groups = [(i, {lang: names[lang] for lang in langs}, m) for i, names, m in groups]
    return Sheet(drive_type=drive_type, type_name=f"Benchmark drive {drive_type}", sw=sw, eds_version=eds_version,
                 date="1 January 2024", models=make_models(models), langs=langs, params=plist, roles=roles,
                 limit_type="UPPER_AND_LOWER", directions=("NO_ENUM", "NO_ENUM", "NO_ENUM"),
                 status_groups=([], [], [], []), abs_max=(100, 500, 900, 150, 100), groups=groups,
                 comment="Benchmark sheet generated by bench/eds/gen_sheet.py")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = ap.add_subparsers(dest="what", required=True)
    one = sub.add_parser("sheet")
    one.add_argument("--params", type=int, default=5000)
    one.add_argument("--out", required=True)
    many = sub.add_parser("dir")
    many.add_argument("--count", type=int, default=1000)
    many.add_argument("--params", type=int, default=20)
    many.add_argument("--out", required=True)
    args = ap.parse_args()
    if args.what == "sheet":
        rng = random.Random(5000)
        write_file(make_sheet(rng, params=args.params), args.out)
        return
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(1000)
    # One small sheet, written under many identities: types 1..200, ten versions each.
    template = make_sheet(rng, params=args.params)
    for i in range(args.count):
        template.drive_type = 1 + i // 10
        template.sw = 1.0 + (i % 10) / 10
        for m in template.models:
            m["type"] = template.drive_type
        write_file(template, os.path.join(args.out, f"sheet{i:04d}.kpe"))


if __name__ == "__main__":
    main()

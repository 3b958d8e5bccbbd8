#!/usr/bin/env python3
"""Writes the sample data sheets shipped in EDS/ from the parameter catalogue.

    python3 EDS/source/make_sheets.py [--out DIR] [--list]

The committed .kpe files are the product data; after changing the catalogue, run this and
commit the sheets together with the source.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cat_comms  # noqa: E402
import cat_control  # noqa: E402
import cat_drive  # noqa: E402
import cat_io  # noqa: E402
import cat_limits  # noqa: E402
import cat_motor  # noqa: E402
import cat_process  # noqa: E402
import cat_protection  # noqa: E402
import cat_ramps  # noqa: E402
import cat_status  # noqa: E402
from sheetgen import Sheet, select, write_file  # noqa: E402

MODULES = [cat_status.MODULE, cat_control.MODULE, cat_motor.MODULE, cat_ramps.MODULE, cat_limits.MODULE,
           cat_io.MODULE, cat_comms.MODULE, cat_protection.MODULE, cat_process.MODULE]


def model(number, size, name, kw, amps, motor_amps):
    return dict(number=number, size=size, name=name, kw=kw, amps=amps, motor_amps=motor_amps)


COMPACT_MODELS = [
    model(1, "0.37kW", "ZC-4T0037 0.37 kW 400 V", 0.37, 1.3, 1.1),
    model(2, "0.75kW", "ZC-4T0075 0.75 kW 400 V", 0.75, 2.2, 1.9),
    model(3, "1.5kW", "ZC-4T0150 1.5 kW 400 V", 1.5, 4.1, 3.5),
    model(4, "2.2kW", "ZC-4T0220 2.2 kW 400 V", 2.2, 5.8, 4.9),
    model(5, "4.0kW", "ZC-4T0400 4.0 kW 400 V", 4.0, 9.5, 8.2),
    model(6, "5.5kW", "ZC-4T0550 5.5 kW 400 V", 5.5, 12.5, 11.0),
]
VECTOR_MODELS = [
    model(1, "4kW", "ZV-4T0400 4 kW 400 V", 4.0, 9.5, 8.1),
    model(2, "5.5kW", "ZV-4T0550 5.5 kW 400 V", 5.5, 12.5, 11.0),
    model(3, "7.5kW", "ZV-4T0750 7.5 kW 400 V", 7.5, 17.0, 15.0),
    model(4, "11kW", "ZV-4T1100 11 kW 400 V", 11.0, 24.0, 21.5),
    model(5, "15kW", "ZV-4T1500 15 kW 400 V", 15.0, 32.0, 29.0),
    model(6, "22kW", "ZV-4T2200 22 kW 400 V", 22.0, 46.0, 41.0),
]
PUMP_MODELS = [
    model(1, "7.5kW", "ZP-4T0750 7.5 kW 400 V", 7.5, 17.0, 15.0),
    model(2, "11kW", "ZP-4T1100 11 kW 400 V", 11.0, 24.0, 21.5),
    model(3, "18.5kW", "ZP-4T1850 18.5 kW 400 V", 18.5, 39.0, 35.0),
    model(4, "22kW", "ZP-4T2200 22 kW 400 V", 22.0, 46.0, 41.0),
]

FULL_ROLES = dict(
    Start="Start", Stop="Stop", Reset="Reset",
    KeyboardMode="KeyboardControlMode", ReferenceMode="ActiveControlMode",
    MotorSpeed="MotorSpeed", KeyboardSpeed="KeyboardSpeed", ReferenceSpeed="SpeedReference",
    MinSpeedLimit="MinSpeedLimit", MaxSpeedLimit="MaxSpeedLimit", DirectionLimit="DirectionLimit",
    MotorTorque="MotorTorque", KeyboardTorque="KeyboardTorque", ReferenceTorque="TorqueReference",
    MinTorqueLimit="MinTorqueLimit", MaxTorqueLimit="MaxTorqueLimit",
    MotorCurrent="MotorCurrent", OutputVoltage="OutputVoltage", BusVoltage="BusVoltage",
    MotorTemperature="MotorTemperature", InverterTemperature="InverterTemperature", DriveStatus="DriveStatus",
)


def roles(**unassigned):
    r = dict(FULL_ROLES)
    for key in unassigned:
        r[key] = "NO_IDX"
    return r


def abs_max(motor_temp=200):
    # Full scale of the five bar gauges in engineering units: twice the drive's rated
    # current, output and bus voltage of a 400 V drive, motor and heatsink temperature.
    return (lambda m: round(m["amps"] * 2), 500, 900, motor_temp, 100)


COMPACT_BASE = {"hz", "bidir", "no_encoder"}
VECTOR_FEATURES = {"rpm", "bidir", "vector", "encoder", "torque_ctrl", "motortemp", "ai2", "di6", "relay2",
                   "presets7", "pid", "energy", "ethernet", "sto", "brake"}

# file name -> description
SHEETS = {
    "zc-compact-sw2.0.kpe": dict(
        drive_type=1, type_name="Zentrik ZC Compact", sw=2.0, eds_version=3, date="14 May 2019",
        models=COMPACT_MODELS[:4], features=COMPACT_BASE,
        roles=roles(KeyboardMode=1, ReferenceMode=1, KeyboardTorque=1, ReferenceTorque=1, MotorTemperature=1),
        limit_type="UPPER_AND_LOWER"),
    "zc-compact-sw2.5.kpe": dict(
        drive_type=1, type_name="Zentrik ZC Compact", sw=2.5, eds_version=2, date="2 November 2020",
        models=COMPACT_MODELS[:5], features=COMPACT_BASE | {"pid", "presets7", "ai2"},
        roles=roles(KeyboardMode=1, ReferenceMode=1, KeyboardTorque=1, ReferenceTorque=1, MotorTemperature=1),
        limit_type="UPPER_AND_LOWER"),
    "zc-compact-sw3.0.kpe": dict(
        drive_type=1, type_name="Zentrik ZC Compact Plus", sw=3.0, eds_version=1, date="23 January 2023",
        # The smallest size is sold as 0.4 kW from this release on.
        models=[dict(COMPACT_MODELS[0], size="0.4kW", name="ZC-4T0040 0.4 kW 400 V")] + COMPACT_MODELS[1:],
        features=COMPACT_BASE | {"pid", "presets7", "ai2", "ethernet", "energy", "sto", "relay2", "fire", "di6"},
        roles=roles(KeyboardMode=1, ReferenceMode=1, KeyboardTorque=1, ReferenceTorque=1, MotorTemperature=1),
        limit_type="UPPER_AND_LOWER"),
    "zv-vector-sw3.5.kpe": dict(
        drive_type=4, type_name="Zentrik ZV Vector", sw=3.5, eds_version=4, date="9 June 2021",
        models=VECTOR_MODELS[:5], features=VECTOR_FEATURES - {"ethernet", "sto"},
        roles=roles(), limit_type="UPPER_AND_LOWER", langs=("English", "German")),
    "zv-vector-sw3.7.kpe": dict(
        drive_type=4, type_name="Zentrik ZV Vector", sw=3.7, eds_version=2, date="30 September 2022",
        models=VECTOR_MODELS, features=VECTOR_FEATURES, roles=roles(), limit_type="UPPER_AND_LOWER"),
    "zp-pump-sw1.2.kpe": dict(
        drive_type=3, type_name="Zentrik ZP Pump and Fan", sw=1.2, eds_version=1, date="17 March 2022",
        models=PUMP_MODELS,
        features={"rpm", "unidir", "no_encoder", "motortemp", "ai2", "di6", "relay2", "pid", "pump", "energy",
                  "ethernet", "fire"},
        # Pumps run one way under a speed reference: no keypad setpoints, no mode switching,
        # no torque reference and only upper limits.
        roles=roles(KeyboardMode=1, ReferenceMode=1, KeyboardSpeed=1, KeyboardTorque=1, ReferenceTorque=1,
                    MinTorqueLimit=1),
        limit_type="UPPER_ONLY", langs=("English", "Spanish")),
}


def build(file_name):
    d = dict(SHEETS[file_name])
    features = d.pop("features")
    models = [dict(m, type=d["drive_type"]) for m in d.pop("models")]
    modules = MODULES + [cat_drive.module(d["drive_type"], d["sw"])]
    params, groups = select(modules, features)
    comment = (f"{d['type_name']}, drive software version {d['sw']:.1f}.\n"
               "Korvane sample data sheet, generated by EDS/source/make_sheets.py from the parameter\n"
               "catalogue there: change the catalogue and regenerate rather than editing this file.")
    return Sheet(models=models, params=params, groups=groups, directions=("1", "2", "3"),
                 status_groups=cat_status.STATUS_GROUPS, abs_max=abs_max(), comment=comment, **d)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
    ap.add_argument("--list", action="store_true", help="print the parameter count of each sheet")
    args = ap.parse_args()
    for name in SHEETS:
        sheet = build(name)
        write_file(sheet, os.path.join(args.out, name))
        if args.list:
            counts = {k: sum(1 for p in sheet.params if p.disp == k) for k in ("NORMAL", "HIDDEN", "SYSTEM")}
            print(f"{name}: {len(sheet.params)} parameters {counts}, {len(sheet.groups)} groups")


if __name__ == "__main__":
    main()

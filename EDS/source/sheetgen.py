"""Writes Korvane data sheets (.kpe) from parameter descriptions, and checks them on the way.

The shipped sample sheets and the benchmark sheets are both produced through write_sheet(), so
the file syntax lives in one place. The checks here mirror what the reader refuses (ranges,
defaults, tables, names, links) so that a broken description fails at generation time with a
readable message instead of as a rejected sheet.
"""

import copy

LANGS = ("English", "German", "Spanish")

# Allowed span of a single Min/Max value per data type, and registers per value.
SPAN = {
    "ENUM": (-128, 127, 1),
    "FLOAT32": (-3.4028235e38, 3.4028235e38, 2),
    "FLOAT64": (-1.7976931348623157e308, 1.7976931348623157e308, 4),
    "BOOL": (0, 1, 1),
    "SIGNED_INT8": (-128, 127, 1),
    "UNSIGNED_INT8": (0, 255, 1),
    "SIGNED_INT16": (-32768, 32767, 1),
    "UNSIGNED_INT16": (0, 65535, 1),
    "SIGNED_INT32": (-2147483648, 2147483647, 2),
    "UNSIGNED_INT32": (0, 4294967295, 2),
}

# A token holds at most 100 bytes including its brackets; long texts are split into pieces.
PIECE = 96


def T(en, de, es):
    return {"English": en, "German": de, "Spanish": es}


EMPTY = T("", "", "")


class Enum:
    def __init__(self, value, texts, needs=()):
        self.value, self.texts = value, texts
        self.needs = (needs,) if isinstance(needs, str) else tuple(needs)


def E(value, en, de, es, needs=()):
    """An enumeration entry; `needs` names the features a sheet must have to list it."""
    return Enum(value, T(en, de, es), needs)


def U(text):
    """A unit written the same way in every language."""
    return T(text, text, text)


NO_UNIT = U("NO_UNIT")


class Par:
    """One parameter of the catalogue.

    Numbers are raw drive values. A callable (model dict -> number) gives a per-model table;
    the model dict carries the sheet's drive type as "type". `needs` names the features a
    sheet must have for the parameter to be in it.
    """

    def __init__(self, name, long, help, ext=None, *, kind, address, access="READ_WRITE",
                 disp="NORMAL", needs=(), **kw):
        self.name, self.long, self.help = name, long, help
        self.ext = ext if ext is not None else EMPTY
        self.kind, self.access, self.disp = kind, access, disp
        self.address = address
        self.needs = (needs,) if isinstance(needs, str) else tuple(needs)
        self.regs = 1
        self.screen_text = ""
        self.group = None
        if kind == "NUM":
            self.sec = kw.pop("sec")
            self.lo, self.hi, self.dflt = kw.pop("lo"), kw.pop("hi"), kw.pop("dflt")
            self.fmt = kw.pop("fmt", "%.0f")
            self.unit = kw.pop("unit", NO_UNIT)
            self.scale = tuple(kw.pop("scale", (0, 1, 1, 1)))
            self.specials = kw.pop("specials", [])
            self.regs = SPAN[self.sec][2]
        else:
            self.items = kw.pop("items")
            self.dflt = kw.pop("dflt")
        if kw:
            raise ValueError(f"{name}: unknown fields {sorted(kw)}")

    def present(self, features):
        return all(f in features for f in self.needs)


def num(name, long, help, ext=None, **kw):
    return Par(name, long, help, ext, kind="NUM", **kw)


def enum(name, long, help, ext=None, **kw):
    return Par(name, long, help, ext, kind="ENUM", **kw)


class Module:
    """One parameter group of the catalogue: its index, names and parameters in menu order.

    Normal parameters get a keypad menu reference "<index>.<nn>" counted over the whole
    catalogue, so a parameter keeps its menu number in every sheet that has it.
    """

    def __init__(self, index, names, params):
        self.index, self.names, self.params = index, names, params
        seq = 0
        screens = {}  # variants of one parameter (same name) share its menu number
        for p in params:
            if p.disp == "NORMAL":
                if p.name not in screens:
                    seq += 1
                    screens[p.name] = f"{index}.{seq:02d}"
                p.screen_text = screens[p.name]
                p.group = index


def select(modules, features):
    """The parameters and groups of a sheet with the given features, in catalogue order."""
    params, groups = [], []
    for m in modules:
        present = [p for p in m.params if p.present(features)]
        for i, p in enumerate(present):
            if p.kind == "ENUM" and any(e.needs for e in p.items):
                q = copy.copy(p)
                q.items = [e for e in p.items if all(f in features for f in e.needs)]
                present[i] = q
        params += present
        members = [p.name for p in present if p.disp == "NORMAL"]
        if members:
            groups.append((m.index, m.names, members))
    return params, groups


def fmt_number(v):
    """Plain decimal text: the reader ignores exponents, so never write one."""
    if isinstance(v, int) or float(v).is_integer():
        return str(int(v))
    text = f"{v:.6f}".rstrip("0").rstrip(".")
    assert "e" not in text.lower()
    return text


def split_text(text):
    """Pieces of at most PIECE bytes, split after a blank so the joined text is unchanged."""
    pieces = []
    while len(text.encode("utf-8")) > PIECE:
        cut = 0
        for i, ch in enumerate(text):
            if len(text[: i + 1].encode("utf-8")) > PIECE:
                break
            if ch == " ":
                cut = i + 1
        if cut == 0:  # one long word: cut on a character boundary
            cut = 1
            while len(text[: cut + 1].encode("utf-8")) <= PIECE:
                cut += 1
        pieces.append(text[:cut])
        text = text[cut:]
    pieces.append(text)
    return pieces


def check_text(where, text):
    if "]" in text or "[" in text:
        raise ValueError(f"{where}: brackets are not allowed in texts: {text!r}")


class Sheet:
    def __init__(self, *, drive_type, type_name, sw, eds_version, date, models, langs=LANGS,
                 protocol="MODBUS", params, roles, limit_type, directions, status_groups,
                 abs_max, groups, comment=""):
        self.__dict__.update(locals())
        del self.__dict__["self"]


def model_value(v, models):
    if callable(v):
        return {m["size"]: v(m) for m in models}
    return v


def write_value_table(out, key, table):
    out.append(f"    {key}")
    for size, v in table.items():
        out.append(f"      [{size}]=[{fmt_number(v)}]")


def string_table(out, key, texts, langs, where, indent="      "):
    if key:
        out.append(f"    {key}")
    for lang in langs:
        text = texts[lang]
        check_text(where, text)
        pieces = "".join(f"[{p}]" for p in split_text(text))
        out.append(f"{indent}[{lang}]={pieces}")


def validate(sheet):
    """Every condition the reader checks, plus the product rules the sample sheets follow."""
    sizes = [m["size"] for m in sheet.models]
    numbers = [m["number"] for m in sheet.models]
    assert len(set(n & 0xFF for n in numbers)) == len(numbers), "duplicate model number"
    assert len(set(sizes)) == len(sizes), "duplicate model size"
    names = {}
    used = {}
    for p in sheet.params:
        key = (p.disp, p.name)
        assert key not in names, f"duplicate parameter {p.name}"
        names[key] = p
        assert p.address is not None, p.name
        assert 40001 <= p.address and p.address + p.regs - 1 <= 49999, f"{p.name}: register {p.address}"
        for r in range(p.address, p.address + p.regs):
            assert r not in used, f"{p.name}: register {r} already used by {used[r]}"
            used[r] = p.name
        for what in (p.long, p.help, p.ext):
            assert set(what) >= set(sheet.langs), f"{p.name}: missing language"
        assert p.name and not any(c in p.name for c in " []"), f"bad system name {p.name!r}"
        for lang in sheet.langs:
            assert p.long[lang], f"{p.name}: no long name in {lang}"
            if p.disp == "NORMAL":
                assert p.help[lang], f"{p.name}: no help text in {lang}"
        for m in sizes:
            d = model_value(p.dflt, sheet.models)
            d = d[m] if isinstance(d, dict) else d
            if p.kind == "ENUM":
                values = [e.value for e in p.items]
                assert len(set(values)) == len(values), f"{p.name}: duplicate enumeration"
                assert d in values, f"{p.name}: default {d} is no enumeration ({m})"
                assert 0 in values, f"{p.name}: demo mode reads 0, so every list has a 0 entry"
                assert all(-128 <= v <= 127 for v in values), f"{p.name}: enumeration outside 8 bits"
            else:
                lo = model_value(p.lo, sheet.models)
                hi = model_value(p.hi, sheet.models)
                lo = lo[m] if isinstance(lo, dict) else lo
                hi = hi[m] if isinstance(hi, dict) else hi
                assert lo <= d <= hi, f"{p.name}: default {d} outside {lo}..{hi} for {m}"
        if p.kind == "NUM":
            span_lo, span_hi, _ = SPAN[p.sec]
            for v, what in ((p.lo, "min"), (p.hi, "max"), (p.dflt, "default")):
                if callable(v):
                    for s, x in model_value(v, sheet.models).items():
                        assert float(x).is_integer(), f"{p.name}: {what} table value {x} not whole"
                        assert span_lo <= x <= span_hi, f"{p.name}: {what} {x} outside the data type"
                elif what != "default":
                    assert span_lo <= v <= span_hi, f"{p.name}: {what} {v} outside the data type"
            assert p.sec != "FLOAT64", f"{p.name}: FLOAT64 has no register encoding"
            assert p.unit is not None, f"{p.name}: unit (or NO_UNIT) missing"
            specials = [s.value for s in p.specials]
            assert len(set(specials)) == len(specials), f"{p.name}: duplicate special value"
            # A non-zero offset makes the resolution step wrong; the sample sheets never use one.
            assert p.scale[0] == 0, f"{p.name}: offset must be 0"
    all_names = {p.name for p in sheet.params}
    by_name = {p.name: p for p in sheet.params}
    for p in sheet.params:
        if p.kind == "NUM":
            for op in p.scale:
                if isinstance(op, str):
                    target = by_name.get(op)
                    assert target is not None, f"{p.name}: link to unknown {op}"
                    # System parameters hold 0.0 in a set and write-only ones have no value.
                    assert target.disp in ("NORMAL", "HIDDEN"), f"{p.name}: link to system {op}"
                    assert target.access != "WRITE_ONLY", f"{p.name}: link to write-only {op}"
    for role, name in sheet.roles.items():
        assert name == "NO_IDX" or name in all_names, f"role {role}: {name} missing"
    normal = {p.name for p in sheet.params if p.disp == "NORMAL"}
    for index, gnames, members in sheet.groups:
        assert len(set(members)) == len(members), f"group {index}: repeated member"
        for m in members:
            assert m in normal, f"group {index}: {m} is not a normal parameter"
    indexes = [g[0] for g in sheet.groups]
    assert len(set(indexes)) == len(indexes), "duplicate group index"
    for values in sheet.status_groups:
        assert len(set(values)) == len(values), "repeated status value"
        assert all(float(v).is_integer() for v in values), "status values are whole numbers"
    dl = sheet.roles.get("DirectionLimit", "NO_IDX")
    for text in sheet.directions:
        if text != "NO_ENUM" and dl != "NO_IDX":
            assert any(e.value == int(text) for e in by_name[dl].items), f"direction {text} is no enumeration"
    for text in sheet.directions:
        if text != "NO_ENUM":
            assert text.isdigit() and not text.startswith("0"), f"direction text {text}"


def write_sheet(sheet, check=True):
    """The sheet as text (a str; the caller encodes it as UTF-8)."""
    if check:
        validate(sheet)
    out = []
    if sheet.comment:
        for line in sheet.comment.splitlines():
            out.append(f"// {line}".rstrip())
        out.append("")
    out += [
        "EDSInformation:",
        "  EDSSpecNumber=[2.0]",
        f"  EDSVersion=[{fmt_number(sheet.eds_version)}]",
        f"  CreationDate=[{sheet.date}]",
        f"  SupportedProtocol=[{sheet.protocol}]",
        "  SupportedLanguages: " + " ".join(f"[{l}]" for l in sheet.langs),
        "",
        "DriveInformation:",
        f"  DriveTypeName=[{sheet.type_name}]",
        f"  DriveTypeNumber=[{sheet.drive_type}]",
        f"  SoftwareVersion=[{sheet.sw:.1f}]",
        "  SupportedModels:",
    ]
    for m in sheet.models:
        out.append(f"    Model [{m['number']}] Size=[{m['size']}] Name=[{m['name']}]")
    out += ["", "ParameterInformation:"]
    langs = sheet.langs
    for p in sheet.params:
        where = p.name
        out.append("")
        out.append(f"  Parameter [{p.name}]")
        out.append(f"    DisplayType=[{p.disp}]")
        out.append(f"    PrimaryType=[{'NUMERICAL' if p.kind == 'NUM' else 'ENUMERATED'}]")
        string_table(out, "LongName:", p.long, langs, where)
        string_table(out, "HelpText:", p.help, langs, where)
        string_table(out, "HelpTextExt:", p.ext, langs, where)
        out.append(f"    Screen=[{p.screen_text}]")
        out.append(f"    Access=[{p.access}]")
        out.append(f"    ModbusAddress=[{p.address}]")
        d = model_value(p.dflt, sheet.models)
        if isinstance(d, dict):
            write_value_table(out, "DefaultTable:", d)
        else:
            out.append(f"    Default=[{fmt_number(d)}]")
        if p.kind == "ENUM":
            out.append("    EnumParamInfo:")
            out.append("    Enumerations:")
            for e in p.items:
                out.append(f"      Enumeration [{e.value}]")
                string_table(out, None, e.texts, langs, where, indent="        ")
        else:
            out.append("    NumerParamInfo:")
            out.append(f"    SecondaryType=[{p.sec}]")
            for key, v in (("Min", p.lo), ("Max", p.hi)):
                v = model_value(v, sheet.models)
                if isinstance(v, dict):
                    write_value_table(out, f"{key}Table:", v)
                else:
                    out.append(f"    {key}=[{fmt_number(v)}]")
            out.append(f"    DisplayFormat=[{p.fmt}]")
            string_table(out, "Unit:", p.unit, langs, where)
            ops = []
            for op in p.scale:
                ops.append(f"P[{op}]" if isinstance(op, str) else f"[{fmt_number(op)}]")
            out.append(f"    Scaling=[((RawValue+{ops[0]})*{ops[1]}*{ops[2]})/{ops[3]}]")
            if p.specials:
                out.append("    SpecialValues:")
                for s in p.specials:
                    out.append(f"      SpecialValue [{s.value}]")
                    string_table(out, None, s.texts, langs, where, indent="        ")
    r = sheet.roles
    out += [
        "",
        "SystemInformation:",
        f"  Start=[{r['Start']}]",
        f"  Stop=[{r['Stop']}]",
        f"  Reset=[{r['Reset']}]",
        "  Mode:",
        f"    Keyboard=[{r['KeyboardMode']}]",
        f"    Reference=[{r['ReferenceMode']}]",
        "  Speed:",
        f"    Motor=[{r['MotorSpeed']}]",
        f"    Keyboard=[{r['KeyboardSpeed']}]",
        f"    Reference=[{r['ReferenceSpeed']}]",
        f"    MinLimit=[{r['MinSpeedLimit']}]",
        f"    MaxLimit=[{r['MaxSpeedLimit']}]",
        f"    LimitType=[{sheet.limit_type}]",
        f"    DirectionLimit=[{r['DirectionLimit']}]",
        f"      ForwardAndReverse=[{sheet.directions[0]}]",
        f"      ForwardOnly=[{sheet.directions[1]}]",
        f"      ReverseOnly=[{sheet.directions[2]}]",
        "  Torque:",
        f"    Motor=[{r['MotorTorque']}]",
        f"    Keyboard=[{r['KeyboardTorque']}]",
        f"    Reference=[{r['ReferenceTorque']}]",
        f"    MinLimit=[{r['MinTorqueLimit']}]",
        f"    MaxLimit=[{r['MaxTorqueLimit']}]",
    ]
    for key, role, i in (("MotorCurrent=", "MotorCurrent", 0), ("OutputVoltage=", "OutputVoltage", 1),
                         ("BusVoltage=", "BusVoltage", 2), ("MotorTemperature=", "MotorTemperature", 3),
                         ("InverterTemperature=", "InverterTemperature", 4)):
        out.append(f"  {key}[{r[role]}]")
        v = model_value(sheet.abs_max[i], sheet.models)
        if isinstance(v, dict):
            out.append("    AbsoluteScaledMaxTable:")
            for size, x in v.items():
                out.append(f"      [{size}]=[{fmt_number(x)}]")
        else:
            out.append(f"    AbsoluteScaledMax=[{fmt_number(v)}]")
    out.append(f"  DriveStatus=[{r['DriveStatus']}]")
    for key, values in zip(("Off=", "Running=", "Limiting=", "Fault="), sheet.status_groups):
        out.append(f"    {key}(" + ", ".join(f"[{v}]" for v in values) + ")")
    out += ["", "GroupInformation:"]
    for index, gnames, members in sheet.groups:
        out.append(f"  Group [{index}]")
        string_table(out, "GroupName:", gnames, langs, f"group {index}")
        out.append("    Members (")
        for i in range(0, len(members), 4):
            chunk = members[i:i + 4]
            out.append("      " + ", ".join(f"[{m}]" for m in chunk) + ("," if i + 4 < len(members) else ""))
        out.append("    )")
    out.append("")
    return "\n".join(out)


def write_file(sheet, path):
    text = write_sheet(sheet)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return text

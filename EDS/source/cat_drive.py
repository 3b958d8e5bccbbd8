"""Group 10: drive information; the identity and EEPROM system parameters; factory (hidden)
parameters."""
from sheetgen import E, T, U, Module, enum, num

SYS = "SYSTEM"
HID = "HIDDEN"
FACTORY = T("Factory calibration. Changing it makes current and voltage readings and protections wrong.",
            "Werksabgleich. Eine Änderung verfälscht Strom- und Spannungsmessung und Schutzfunktionen.",
            "Calibración de fábrica. Modificarla falsea las medidas de corriente y tensión y las protecciones.")

# Register of the software version by drive type, and the number base its two digits use.
SW_VERSION_REGISTER = {1: 40620, 2: 40620, 3: 40940, 4: 40140, 5: 40620}
SW_VERSION_BASE = {1: 16, 2: 16, 5: 16}
# Register that stores a written value in EEPROM, by drive type.
STORE_REGISTER = {1: 40102, 2: 40102, 3: 40885, 4: 40885, 5: 40102}


def encode_version(drive_type, version):
    base = SW_VERSION_BASE.get(drive_type, 10)
    tenths = round(version * 10)
    return (tenths // 10) * base + tenths % 10


PARAMS = [
    num("SerialNumber", T("Serial number", "Seriennummer", "Número de serie"),
        T("Serial number of this drive, as printed on its rating label.",
          "Seriennummer dieses Umrichters, wie auf dem Typenschild aufgedruckt.",
          "Número de serie de este variador, como figura en su placa de características."),
        address=40610, access="READ_ONLY", sec="UNSIGNED_INT32", lo=0, hi=4294967295, dflt=0),
    num("HardwareRevision", T("Hardware revision", "Hardwarestand", "Revisión de hardware"),
        T("Revision of the power and control boards; quote it together with the serial number when asking for support.",
          "Stand von Leistungs- und Steuerplatine; bei Anfragen zusammen mit der Seriennummer angeben.",
          "Revisión de las placas de potencia y control; indíquela junto con el número de serie al pedir asistencia."),
        address=40612, access="READ_ONLY", sec="UNSIGNED_INT8", lo=0, hi=255, dflt=1),
    num("DriveRatedCurrent", T("Drive rated current", "Umrichternennstrom", "Corriente nominal del variador"),
        T("Continuous output current of this drive size at the default switching frequency.",
          "Dauerausgangsstrom dieser Baugröße bei der werksseitigen Taktfrequenz.",
          "Corriente de salida continua de este tamaño con la frecuencia de conmutación de fábrica."),
        address=40614, access="CONST", sec="UNSIGNED_INT16", lo=0, hi=65535, dflt=lambda m: round(m["amps"] * 10),
        fmt="%.1f", unit=U("A"), scale=(0, 1, 1, 10)),
    num("DriveRatedPower", T("Drive rated power", "Umrichternennleistung", "Potencia nominal del variador"),
        T("Motor power this drive size is designed for, at 400 V.",
          "Motorleistung, für die diese Baugröße bei 400 V ausgelegt ist.",
          "Potencia de motor para la que está diseñado este tamaño, a 400 V."),
        address=40615, access="CONST", sec="UNSIGNED_INT16", lo=0, hi=65535, dflt=lambda m: round(m["kw"] * 100),
        fmt="%.2f", unit=U("kW"), scale=(0, 1, 1, 100)),
    enum("KeypadLanguage", T("Keypad language", "Sprache Bedienteil", "Idioma del teclado"),
         T("Language of the texts on the drive's own keypad display.",
           "Sprache der Texte auf der Anzeige des Bedienteils.",
           "Idioma de los textos en la pantalla del teclado del variador."),
         address=40616, dflt=0,
         items=[E(0, "English", "Englisch", "Inglés"), E(1, "German", "Deutsch", "Alemán"),
                E(2, "Spanish", "Spanisch", "Español")]),
    num("BusVoltageGain", T("DC bus measurement gain", "Abgleich Zwischenkreismessung", "Ganancia de medida del bus CC"),
        FACTORY, address=40700, disp=HID, sec="UNSIGNED_INT16", lo=9000, hi=11000, dflt=10000, fmt="%.4f",
        scale=(0, 1, 1, 10000)),
    num("CurrentOffsetU", T("Current offset phase U", "Stromoffset Phase U", "Offset de corriente fase U"),
        FACTORY, address=40701, disp=HID, sec="SIGNED_INT16", lo=-500, hi=500, dflt=0),
    num("CurrentOffsetW", T("Current offset phase W", "Stromoffset Phase W", "Offset de corriente fase W"),
        FACTORY, address=40702, disp=HID, sec="SIGNED_INT16", lo=-500, hi=500, dflt=0),
    num("DeadTimeCompensation", T("Dead-time compensation", "Totzeitkompensation", "Compensación de tiempo muerto"),
        T("Voltage correction for the switching dead time of the output stage; set per power stage at the factory.",
          "Spannungskorrektur für die Totzeit der Endstufe; wird im Werk je Leistungsteil eingestellt.",
          "Corrección de tensión por el tiempo muerto de la etapa de salida; se ajusta en fábrica para cada etapa."),
        address=40703, disp=HID, sec="UNSIGNED_INT16", lo=0, hi=5000,
        dflt=lambda m: 1500 if m["kw"] < 8 else 2500, unit=U("ns")),
    num("FanOnTemperature", T("Fan switch-on temperature", "Lüfter-Einschalttemperatur",
                              "Temperatura de conexión del ventilador"),
        T("Heatsink temperature above which the cooling fan runs.",
          "Kühlkörpertemperatur, oberhalb der der Lüfter läuft.",
          "Temperatura del disipador por encima de la cual funciona el ventilador."),
        address=40704, disp=HID, sec="UNSIGNED_INT8", lo=30, hi=80, dflt=45, unit=T("°C", "°C", "°C")),
    num("OvervoltageLevel", T("Overvoltage trip level", "Überspannungs-Abschaltschwelle",
                              "Nivel de disparo por sobretensión"),
        T("DC bus voltage at which the drive trips on overvoltage.",
          "Zwischenkreisspannung, bei der der Umrichter wegen Überspannung abschaltet.",
          "Tensión del bus CC a la que el variador dispara por sobretensión."),
        address=40705, disp=HID, sec="UNSIGNED_INT16", lo=700, hi=850, dflt=810, unit=U("V")),
    enum("FactoryTestMode", T("Factory test mode", "Werksprüfmodus", "Modo de prueba de fábrica"),
         T("Used by the end-of-line test only. Must be Off in service.",
           "Nur für die Endprüfung. Im Betrieb muss Aus eingestellt sein.",
           "Solo para la prueba final. En servicio debe estar Desactivado."),
         address=40706, disp=HID, dflt=0, items=[E(0, "Off", "Aus", "Desactivado"), E(1, "On", "Ein", "Activado")]),
]


def system_params(drive_type, version):
    """Identity and store registers: their addresses depend on the drive type."""
    base = SW_VERSION_BASE.get(drive_type, 10)
    digits = ("hexadecimal digits: 0x25 is version 2.5" if base == 16 else "decimal digits: 37 is version 3.7")
    digits_de = ("Hexadezimalziffern: 0x25 ist Version 2.5" if base == 16 else "Dezimalziffern: 37 ist Version 3.7")
    digits_es = ("dígitos hexadecimales: 0x25 es la versión 2.5" if base == 16 else "dígitos decimales: 37 es la versión 3.7")
    return [
        num("DriveId", T("Drive identity", "Geräteidentität", "Identidad del variador"),
            T("Drive type times 256 plus model number; read first to find the matching data sheet.",
              "Antriebstyp mal 256 plus Modellnummer; wird zuerst gelesen, um das passende Datenblatt zu finden.",
              "Tipo de variador por 256 más número de modelo; se lee primero para encontrar la hoja de datos adecuada."),
            address=40613, access="READ_ONLY", disp=SYS, sec="UNSIGNED_INT16", lo=0, hi=65535,
            dflt=lambda m: m["type"] * 256 + m["number"]),
        num("SoftwareVersion", T("Drive software version", "Softwarestand des Umrichters",
                                 "Versión de software del variador"),
            T(f"Major and minor version as two {digits}.",
              f"Haupt- und Nebenversion als zwei {digits_de}.",
              f"Versión mayor y menor como dos {digits_es}."),
            address=SW_VERSION_REGISTER[drive_type], access="READ_ONLY", disp=SYS, sec="UNSIGNED_INT16",
            lo=0, hi=65535, dflt=encode_version(drive_type, version)),
        num("EepromStore", T("Store to EEPROM", "Im EEPROM speichern", "Guardar en EEPROM"),
            T("Writing a register number here stores that parameter's present value permanently.",
              "Das Schreiben einer Registernummer speichert den aktuellen Wert dieses Parameters dauerhaft.",
              "Escribir aquí un número de registro guarda permanentemente el valor actual de ese parámetro."),
            address=STORE_REGISTER[drive_type], access="WRITE_ONLY", disp=SYS, sec="UNSIGNED_INT16",
            lo=0, hi=65535, dflt=0),
    ]


def module(drive_type, version):
    return Module("10", T("Drive information", "Geräteinformation", "Información del variador"),
                  PARAMS + system_params(drive_type, version))

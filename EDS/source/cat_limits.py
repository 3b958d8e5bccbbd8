"""Group 5: speed, torque and current limits, skip speeds and switching frequency."""
from cat_ramps import PCT_OF_MOTOR_CURRENT
from cat_status import MAX_RPM, speed
from sheetgen import E, T, U, Module, num

OFF = [E(0, "Off", "Aus", "Desactivado")]

SKIP_HELP = T("Speed the drive passes through quickly but never settles at, to avoid a mechanical resonance.",
              "Drehzahl, die der Antrieb zügig durchfährt, aber nie dauerhaft hält, um eine mechanische Resonanz zu meiden.",
              "Velocidad que el variador atraviesa rápidamente sin quedarse en ella, para evitar una resonancia mecánica.")


def skip(i):
    return speed(f"SkipSpeed{i}", 40255 + i,
                 T(f"Skip speed {i}", f"Ausblenddrehzahl {i}", f"Velocidad a evitar {i}"), SKIP_HELP,
                 lo=0, dflt=0, specials=OFF)


PARAMS = [
    *speed("MinSpeedLimit", 40250, T("Min speed limit", "Minimale Drehzahlgrenze", "Límite de velocidad mínima"),
           T("Lowest speed the drive runs at, negative for reverse. Together with Max speed limit it sets the speed range.",
             "Kleinste Drehzahl, negativ für Rückwärtslauf. Bildet mit der maximalen Drehzahlgrenze den Drehzahlbereich.",
             "Velocidad más baja a la que gira el variador, negativa para el sentido inverso. Junto con el límite máximo fija el rango."),
           T("The status window scales its speed gauge between the two limits.",
             "Das Statusfenster skaliert seine Drehzahlanzeige zwischen den beiden Grenzen.",
             "La ventana de estado escala su indicador de velocidad entre los dos límites."),
           lo=-MAX_RPM, hi=0, dflt=-1500, needs="bidir"),
    *speed("MinSpeedLimit", 40250, T("Minimum speed", "Minimaldrehzahl", "Velocidad mínima"),
           T("Lowest speed while running. Keeps pumps above the speed where they stop delivering.",
             "Kleinste Drehzahl im Betrieb. Hält Pumpen über der Drehzahl, bei der sie nicht mehr fördern.",
             "Velocidad más baja en marcha. Mantiene las bombas por encima de la velocidad a la que dejan de impulsar."),
           lo=0, hi=3000, dflt=600, needs="unidir"),
    *speed("MaxSpeedLimit", 40251, T("Max speed limit", "Maximale Drehzahlgrenze", "Límite de velocidad máxima"),
           T("Highest speed the drive runs at. Ramp times are measured to this speed.",
             "Größte Drehzahl. Die Rampenzeiten beziehen sich auf diese Drehzahl.",
             "Velocidad más alta a la que gira el variador. Los tiempos de rampa se refieren a ella."),
           T("Check that motor and load are rated for this speed before raising it above rated speed.",
             "Vor dem Anheben über die Nenndrehzahl prüfen, dass Motor und Last dafür ausgelegt sind.",
             "Antes de superar la velocidad nominal compruebe que motor y carga lo admiten."),
           lo=0, hi=MAX_RPM, dflt=1500),
    num("MinTorqueLimit", T("Min torque limit", "Minimale Drehmomentgrenze", "Límite de par mínimo"),
        T("Most negative torque allowed (braking or reverse driving), in percent of rated motor torque.",
          "Kleinstes (negativstes) zulässiges Moment beim Bremsen oder Rückwärtsantreiben, in Prozent des Motornennmoments.",
          "Par más negativo permitido (frenado o tracción inversa), en porcentaje del par nominal del motor."),
        address=40252, needs="bidir", sec="SIGNED_INT16", lo=-300, hi=0, dflt=-150, unit=U("%")),
    num("MaxTorqueLimit", T("Max torque limit", "Maximale Drehmomentgrenze", "Límite de par máximo"),
        T("Highest motoring torque allowed, in percent of rated motor torque.",
          "Größtes zulässiges motorisches Moment, in Prozent des Motornennmoments.",
          "Par motor máximo permitido, en porcentaje del par nominal del motor."),
        T("In V/f control the limit acts through the current limit and is less exact.",
          "In U/f-Steuerung wirkt die Grenze über die Strombegrenzung und ist ungenauer.",
          "En control V/f el límite actúa a través del límite de corriente y es menos preciso."),
        address=40253, sec="SIGNED_INT16", lo=0, hi=300, dflt=150, unit=U("%")),
    num("RegenTorqueLimit", T("Regenerative torque limit", "Generatorische Drehmomentgrenze",
                              "Límite de par regenerativo"),
        T("Highest braking torque while the motor feeds energy back, in percent of rated torque.",
          "Größtes Bremsmoment bei Rückspeisung durch den Motor, in Prozent des Nennmoments.",
          "Par de frenado máximo mientras el motor devuelve energía, en porcentaje del par nominal."),
        address=40254, needs="vector", sec="UNSIGNED_INT16", lo=0, hi=300, dflt=100, unit=U("%")),
    num("CurrentLimit", T("Current limit", "Stromgrenze", "Límite de corriente"),
        T("Output current the drive holds by lowering speed or torque. Set in amperes; kept as a share of Motor rated current.",
          "Ausgangsstrom, den der Umrichter durch Senken von Drehzahl oder Moment hält. Eingabe in Ampere; gespeichert als Anteil am Motornennstrom.",
          "Corriente de salida que el variador mantiene reduciendo velocidad o par. Se ajusta en amperios; se guarda como fracción de la corriente nominal del motor."),
        T("The drive's own rating caps the limit at twice its rated current whatever is set here.",
          "Die eigene Belastbarkeit begrenzt den Wert unabhängig von der Einstellung auf den doppelten Umrichternennstrom.",
          "La capacidad del propio variador limita el valor al doble de su corriente nominal, se ajuste lo que se ajuste."),
        address=40255, sec="UNSIGNED_INT16", lo=100, hi=2000, dflt=1500, fmt="%.3f", unit=U("A"),
        scale=PCT_OF_MOTOR_CURRENT),
    *[p for i in range(1, 4) for p in skip(i)],
    *speed("SkipBand", 40259, T("Skip band", "Ausblendbandbreite", "Banda a evitar"),
           T("Width of the band around each skip speed.",
             "Breite des Bandes um jede Ausblenddrehzahl.",
             "Anchura de la banda alrededor de cada velocidad a evitar."),
           lo=0, hi=600, dflt=60),
    num("SwitchingFrequency", T("Switching frequency", "Taktfrequenz", "Frecuencia de conmutación"),
        T("PWM frequency of the output stage. Higher is quieter, lower runs cooler.",
          "Pulsfrequenz der Endstufe. Höher ist leiser, niedriger hält den Umrichter kühler.",
          "Frecuencia PWM de la etapa de salida. Más alta es más silenciosa, más baja calienta menos."),
        T("Above the default the drive derates its output current; long motor cables also favour a low frequency.",
          "Oberhalb der Werkseinstellung reduziert der Umrichter seinen Ausgangsstrom; lange Motorleitungen sprechen ebenfalls für eine niedrige Frequenz.",
          "Por encima del valor de fábrica el variador reduce su corriente de salida; los cables de motor largos también aconsejan una frecuencia baja."),
        address=40260, sec="UNSIGNED_INT8", lo=2, hi=lambda m: 16 if m["kw"] < 8 else 12 if m["kw"] < 16 else 8,
        dflt=lambda m: 8 if m["kw"] < 8 else 4, unit=U("kHz")),
]

MODULE = Module("5", T("Limits", "Grenzwerte", "Límites"), PARAMS)

"""Third-party Modbus/TCP master for the several-drive simulator tests: reads the Drive Id
register of each given unit id and prints one line per unit: "unit N VALUE",
"unit N exception CODE" or "unit N silent".

Usage: pymodbus_plant.py PORT UNIT...
"""
import sys

from pymodbus.client import ModbusTcpClient


def main():
    client = ModbusTcpClient("127.0.0.1", port=int(sys.argv[1]), timeout=3)
    if not client.connect():
        print("tcp connect failed")
        return 1
    for unit in sys.argv[2:]:
        response = client.read_holding_registers(612, 1, slave=int(unit))
        if not response.isError():
            print(f"unit {unit} {response.registers[0]}")
        elif hasattr(response, "exception_code"):
            print(f"unit {unit} exception {response.exception_code}")
        else:
            print(f"unit {unit} silent")
    client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

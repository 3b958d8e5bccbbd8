"""Third-party master for the simulator tests: pymodbus over Modbus/TCP and RTU.

Usage: pymodbus_client.py TCP_PORT PTY_PATH. Prints one line per check; the test compares them.
"""
import sys

from pymodbus.client import ModbusSerialClient, ModbusTcpClient


def show(tag, response):
    if response.isError():
        print(f"{tag} exception {getattr(response, 'exception_code', '?')}")
    elif hasattr(response, "registers"):
        print(f"{tag} " + " ".join(str(v) for v in response.registers))
    else:
        print(f"{tag} ok")


def main():
    port, pty = int(sys.argv[1]), sys.argv[2]
    tcp = ModbusTcpClient("127.0.0.1", port=port, timeout=3)
    if not tcp.connect():
        print("tcp connect failed")
        return 1
    show("tcp drive-id", tcp.read_holding_registers(612, 1, slave=1))
    show("tcp write-float", tcp.write_registers(119, [0x0000, 0x3FC0], slave=1))
    show("tcp read-float", tcp.read_holding_registers(119, 2, slave=1))
    show("tcp input-registers", tcp.read_input_registers(0, 1, slave=1))
    show("tcp write-read-only", tcp.write_register(149, 1, slave=1))
    tcp.close()

    rtu = ModbusSerialClient(method="rtu", port=pty, baudrate=19200, parity="N", timeout=3)
    if not rtu.connect():
        print("rtu connect failed")
        return 1
    show("rtu version", rtu.read_holding_registers(139, 1, slave=1))
    show("rtu write", rtu.write_register(100, 77, slave=1))
    show("rtu read", rtu.read_holding_registers(99, 2, slave=1))
    rtu.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Modbus server on pymodbus for the communications tests.

  pymodbus_server.py --tcp [--unit ID] [--set ADDR=VALUE ...]
  pymodbus_server.py --rtu DEVICE [--baud B] [--unit ID] [--set ADDR=VALUE ...]

1000 holding registers from wire address 0. Prints "READY <port>" (0 for RTU) once serving.
"""
import argparse
import asyncio
import logging
import signal
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusSerialServer, ModbusTcpServer
from pymodbus.transaction import ModbusRtuFramer, ModbusSocketFramer


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tcp", action="store_true")
    parser.add_argument("--rtu")
    parser.add_argument("--baud", type=int, default=9600)
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("--set", action="append", default=[])
    args = parser.parse_args()

    values = [0] * 1000
    for item in args.set:
        addr, value = item.split("=")
        values[int(addr, 0)] = int(value, 0)
    # zero_mode: wire address 0 is the first value, with no offset of one.
    store = ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, values), zero_mode=True)
    context = ModbusServerContext(slaves={args.unit: store}, single=False)

    loop = asyncio.get_running_loop()
    stop = loop.create_future()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, lambda: stop.done() or stop.set_result(True))

    if args.tcp:
        server = ModbusTcpServer(context, framer=ModbusSocketFramer, address=("127.0.0.1", 0))
        task = asyncio.ensure_future(server.serve_forever())
        await server.serving
        port = server.server.sockets[0].getsockname()[1]
        print(f"READY {port}", flush=True)
        await stop
        await server.server_close()
        task.cancel()
    else:
        server = ModbusSerialServer(context, framer=ModbusRtuFramer, port=args.rtu, baudrate=args.baud,
                                    parity="N", bytesize=8, stopbits=1, timeout=0.05)
        await server.start()
        print("READY 0", flush=True)
        await stop
        await server.shutdown()


if __name__ == "__main__":
    logging.basicConfig(level=logging.CRITICAL)
    asyncio.run(main())
    sys.exit(0)

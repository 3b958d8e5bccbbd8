#!/usr/bin/python3
"""A Modbus/TCP server holding only a drive's identity registers, for the CLI tests.

Usage: identity_server.py [--host ADDRESS] DRIVE_ID_VALUE VERSION_REGISTER VERSION_VALUE [UNIT [ALTERED_REGISTER]]
A value written to ALTERED_REGISTER is kept one lower, as a drive that takes a write and holds
something else. Listens on ADDRESS (default 127.0.0.1) on a free port and prints "ready PORT" once it accepts connections.
"""
import asyncio
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusTcpServer


class AlteringBlock(ModbusSequentialDataBlock):
    def __init__(self, address, values, altered):
        super().__init__(address, values)
        self.altered = altered

    def setValues(self, address, values):
        if not isinstance(values, list):
            values = [values]
        if self.altered is not None and address == self.altered:
            values = [(values[0] - 1) & 0xFFFF] + list(values[1:])
        super().setValues(address, values)


async def main():
    host = "127.0.0.1"
    if len(sys.argv) > 2 and sys.argv[1] == "--host":
        host = sys.argv[2]
        del sys.argv[1:3]
    drive_id = int(sys.argv[1])
    version_register = int(sys.argv[2])
    version_value = int(sys.argv[3])
    unit = int(sys.argv[4]) if len(sys.argv) > 4 else 10
    altered = int(sys.argv[5]) - 40001 if len(sys.argv) > 5 else None
    # Holding registers 40001.. map to addresses 0..; zero_mode keeps the addresses as sent.
    regs = [0] * 1000
    regs[40613 - 40001] = drive_id
    if version_register:
        regs[version_register - 40001] = version_value
    block = AlteringBlock(0, regs, altered)
    slave = ModbusSlaveContext(hr=block, zero_mode=True)
    context = ModbusServerContext(slaves={unit: slave}, single=False)
    server = ModbusTcpServer(context, address=(host, 0), allow_reuse_address=True)
    task = asyncio.create_task(server.serve_forever())
    for _ in range(200):
        if server.server is not None:
            break
        await asyncio.sleep(0.01)
    port = server.server.sockets[0].getsockname()[1]
    print(f"ready {port}", flush=True)
    # The test closes stdin to stop the server; a lost parent ends it the same way.
    loop = asyncio.get_running_loop()
    await loop.run_in_executor(None, sys.stdin.read)
    task.cancel()


if __name__ == "__main__":
    asyncio.run(main())

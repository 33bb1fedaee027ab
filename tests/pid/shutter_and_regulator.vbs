Set station = CreateObject("KorvexSim.Station")

Sub CheckReceived(expected)
    actual = Replace(station.TakeCommands, vbLf, "; ")
    If actual <> expected Then WScript.Echo "Failed: the box received " & actual
End Sub

Set port = CreateObject("KorvexPort.ZephPort")
Set pid = CreateObject("KorvexPID.ZephPID")
station.TakeCommands

port.Bit(4) = True
port.Shutter = 1
CheckReceived "XOPR; SPRT 0010; XOPR; SPRT 0012"
If port.Shutter <> 1 Or port.Bit(0) <> 0 Then WScript.Echo "Failed: the states read back"
CheckReceived "XOPR; XOPR"

pid.SetPID 1, True, -10.5, 500, 1.5, 0.25, 0
CheckReceived "spic 1 1.5 0.25 0; strq 1 -10.5; spts 1 500; spon 1"
WScript.Echo "Done."

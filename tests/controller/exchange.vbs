Sub Check(what, actual, expected)
    If actual <> expected Then WScript.Echo "Failed: " & what & " is " & actual
End Sub

Set station = CreateObject("KorvexSim.Station")
Set link = CreateObject("KorvexController.Controller")
Check "the reply", link.SendWaitReply("nonsense"), "?CMD"
Check "the status", link.SendWaitMultiline("XSTA", 1000), "State=Idle" & vbLf & "OK"
Check "Busy", link.Busy, 0

handle = link.RequestLock
link.Send "z" & vbCr, 1
Check "the first byte", link.ReceiveChar(1000), Asc("?")
Check "the rest", link.Receive, "CMD"
link.ReleaseLock handle

Set port = CreateObject("KorvexController.ZephCom.1")
port.Baud = 19200
Check "the rate", port.Baud, 19200
Check "a write to the closed port", port.Send("x", False) <> 0, True
Check "the echo that is awaited by default", port.Send("x"), False

' A script has no array of ints to offer.
On Error Resume Next
link.SendBlock 100000, 1
Check "the error", Err.Number, 13
WScript.Echo "Done."

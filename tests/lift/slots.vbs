Sub Check(what, actual, expected)
    If actual <> expected Then WScript.Echo "Failed: " & what & " is " & actual
End Sub

Set station = CreateObject("KorvexSim.Station")
Set steppers = CreateObject("KorvexSim.StepperServer")
Set lift = CreateObject("KorvexLift.ZephLift")

lift.SetLift "light path"
Check "the slot", lift.GetLift, "Light Path"
Check "the motor", steppers.GetPosition(5), 1200

lift.Add "Filter", 70000
lift.SetLift "Filter"
lift.Remove "Open"
Check "the number", lift.GetLiftID, 3
Check "the position", lift.GetLiftPos, 70000
WScript.Echo "Done."

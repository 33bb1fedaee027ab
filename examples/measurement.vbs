' One measurement from start to end. Try it with: ./dev script examples/measurement.vbs
' On a real station, leave out the simulated one and take the spectrum from the host.
Set station = CreateObject("KorvexSim.Station")
Set spectrum = CreateObject("KorvexSim.SpectraWorkspace").CreateSpectrum("Mercury")

Set pid = CreateObject("KorvexPID.ZephPID")
Set telescope = CreateObject("KorvexTelescope.Telescope")
Set lift = CreateObject("KorvexLift.ZephLift")
Set triax = CreateObject("KorvexTriax.ZephTriax")
Set port = CreateObject("KorvexPort.ZephPort")

' The controls report success as 1, which VBScript's Not does not turn into False.
Sub Require(outcome, what)
    If outcome = False Then
        port.Shutter = 1
        WScript.Echo "Failed: " & what
        WScript.Quit 1
    End If
    WScript.Echo what
End Sub

' Regulator 0 holds -25 degrees, sampled every 500 ms, with its three coefficients.
pid.SetPID 0, True, -25, 500, 1.5, -1.25, 0.125

telescope.CheckHome
Require telescope.Home, "Home the telescope"
Require telescope.SetTelescopePos(0, 20), "Set its azimuth"
Require telescope.SetTelescopePos(1, -15), "Set its elevation"

lift.SetLift "Light Path"
Require lift.GetLift = "Light Path", "Choose the light path"

Require triax.Init, "Initialise the spectrograph"
triax.Grating = 2
triax.Wavelength = 546.07
Require triax.Grating = 2 And Abs(triax.Wavelength - 546.07) < 0.1, "Set grating and wavelength"

' A shutter that is switched on is closed.
port.Shutter = 0
Require port.Shutter = 0, "Open the shutter"
Require triax.Scan(spectrum, 2, 250), "Record two scans of 250 ms"
port.Shutter = 1
Require port.Shutter = 1, "Close the shutter"

Require spectrum.Data.Item(512) = spectrum.MaxValue, "Find the green line on the middle channel"
WScript.Echo "Done."

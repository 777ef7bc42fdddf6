/*
 * Drives the shared envelope steps for one envelope generator, returning its plain level or its
 * level scaled by a depth.
 */
#include "EnvelopeGenerator.h"

#include "EnvelopeSteps.h"
#include "SynthEngine.h"

double EnvelopeGenerator::process(SynthEngine& engine, EnvelopeGenerator& env, double gate, double attack,
                                  double decay, double sustain, double release, double gateFraction,
                                  double loopSwitch, double loopLength, double tempo)
{
    // advanceLoop must run before shape: it compares the gate with lastGate, which shape then
    // overwrites. In the reverse order a gate change would never restart the loop phase.
    envelope_steps::advanceLoop(env, engine.invRate, gate, loopLength, tempo);
    return envelope_steps::shape(env, engine.rate, gate, attack, decay, envelope_steps::clamp01(sustain), release,
                                 gateFraction, loopSwitch)
        .level;
}

double EnvelopeGenerator::processWithDepth(SynthEngine& engine, EnvelopeGenerator& env, double gate,
                                           double attack, double decay, double sustain, double release,
                                           double amount, double gateFraction, double loopSwitch,
                                           double loopLength, double tempo)
{
    envelope_steps::advanceLoop(env, engine.invRate, gate, loopLength, tempo);

    const double depth = amount * 0.01;
    if (depth == 0.0)
    {
        // Keeping lastGate current while frozen lets the next call's loop clock see only real gate
        // changes.
        env.lastGate = flushToZero(gate);
        return 0.0;
    }

    return envelope_steps::shape(env, engine.rate, gate, attack, decay, envelope_steps::clamp01(sustain), release,
                                 gateFraction, loopSwitch)
               .level
        * depth;
}

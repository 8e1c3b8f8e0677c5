// Once the serve host has gone, nothing on the page can work: one notice says so over everything,
// in place of the failures of each call that follow.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { isHostGone, onHostGone } from '../bridge';

import './hostGone.css';

export function HostGoneNotice() {
  const { t } = useTranslation();
  const [gone, setGone] = useState(isHostGone);
  useEffect(() => {
    if (isHostGone()) setGone(true);
    return onHostGone(() => setGone(true));
  }, []);
  if (!gone) return null;
  return (
    <div className="host-gone" role="alertdialog" aria-modal="true" aria-labelledby="host-gone-text">
      <div className="host-gone__card">
        <p id="host-gone-text" className="host-gone__text">
          {t('reply.hostClosed')}
        </p>
      </div>
    </div>
  );
}

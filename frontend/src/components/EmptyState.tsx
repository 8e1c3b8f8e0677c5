import type { ReactNode } from 'react';

import { PixelIcon, type PixelIconType } from './PixelIcon';

export interface EmptyStateProps {
  title: ReactNode;
  description?: ReactNode;
  type?: PixelIconType;
  action?: ReactNode;
}

export function EmptyState({ title, description, type = 'generic', action }: EmptyStateProps) {
  return (
    <div className="custom-empty-state">
      <div className="custom-empty-state__icon-wrapper custom-empty-state__icon-wrapper--pixel">
        <PixelIcon type={type} />
      </div>
      <div className="custom-empty-state__content">
        <h3 className="custom-empty-state__title">{title}</h3>
        {description ? <p className="custom-empty-state__description">{description}</p> : null}
        {action ? <div className="custom-empty-state__action">{action}</div> : null}
      </div>
    </div>
  );
}
